#pragma once
// A song tree with a flat list of its playable entries. The application holds
// three: the library ("Music Library"), the play queue ("Now Playing") and the
// one-shot queue ("Command Line").
//
// Locks: d_mutex guards the tree, the song list and the positions; it is never
// taken twice by one thread. d_hash_mutex guards the path hash and is a leaf
// lock: nothing else is taken while it is held, so it may be taken with or
// without d_mutex.

#include <atomic>
#include <cstdint>

#include "library/hash.h"
#include "library/song.h"
#include "platform/cascade_mutex.h"

// A node of a song tree: menu, category, playlist, song entry or tree head.
struct _object {
    uint32_t flags;   // NODE_* bits; a menu carries its MENU_* type in bits 16-31
    char* title;      // pooled
    _obj_info* info;  // the record of a song entry; null for every other node
    _object* child;   // first child
    _object* next;    // next sibling
    _object* prev;    // previous sibling; the parent for a first child
    _object* link;    // a library node and its play-queue copy point at each other
};

constexpr uint32_t NODE_FIRST_CHILD = 0x1;
constexpr uint32_t NODE_QUEUED = 0x2;
constexpr uint32_t NODE_PLAYING = 0x4;
constexpr uint32_t NODE_PLAYED = 0x8;
constexpr uint32_t NODE_CATEGORY = 0x100;
constexpr uint32_t NODE_TRACK_ORDER = 0x200;
constexpr uint32_t NODE_ENTRY = 0x400;

constexpr uint32_t MENU_ARTIST = 0x10000;
constexpr uint32_t MENU_ALBUM = 0x20000;
constexpr uint32_t MENU_GENRE = 0x40000;
constexpr uint32_t MENU_PLAYLIST = 0x80000;
constexpr uint32_t MENU_YEAR = 0x100000;
constexpr uint32_t MENU_ARTIST_ALBUM = 0x200000;
constexpr uint32_t MENU_GENRE_ARTIST = 0x400000;
constexpr uint32_t MENU_GENRE_ALBUM = 0x800000;
constexpr uint32_t MENU_GENRE_ARTIST_ALBUM = 0x1000000;
constexpr uint32_t MENU_YEAR_ARTIST = 0x2000000;
constexpr uint32_t MENU_YEAR_ARTIST_ALBUM = 0x4000000;
constexpr uint32_t MENU_ALBUM_ARTIST = 0x8000000;
constexpr uint32_t MENU_ALL_TRACKS = 0x80000000;
constexpr uint32_t MENU_TYPE_MASK = 0xffff0000;

constexpr unsigned long QUEUE_RANDOM = 0x1;
constexpr unsigned long QUEUE_REPEAT = 0x2;
constexpr unsigned long QUEUE_ONCE = 0x4;
constexpr unsigned long QUEUE_TITLE_FIRST = 0x8;
constexpr unsigned long QUEUE_IGNORE_CASE = 0x10;

constexpr int QUEUE_MAX_MENUS = 10;
constexpr long QUEUE_SONG_LIST_STEP = 1024;

class LiravaQueue {
public:
    LiravaQueue(const char* name, unsigned long mode);
    // Frees every node; records are never freed here.
    ~LiravaQueue();
    LiravaQueue(const LiravaQueue&) = delete;
    LiravaQueue& operator=(const LiravaQueue&) = delete;

    // --- records (path hash) ---
    // The record for `path` in this queue, created (all zero but the pooled
    // path) when missing; null with a message when memory runs out.
    _obj_info* alloc_song_info(const char* path);
    // Removes the record from the path hash and frees it.
    void delete_song_info(_obj_info* info);
    // Number of records in the path hash.
    unsigned long get_record_count();
    // Calls fn(record, user) for every record in hash order, under the hash
    // lock: `fn` must not take a queue lock.
    void enumerate_records(void (*fn)(_obj_info*, void*), void* user);

    // --- tree and menus ---
    _object* get_head() { return &d_head; }
    char* get_queue_name() { return d_head.title; }
    // A new unlinked node; a null title becomes "[N/A]". Null on allocation failure.
    _object* allocate_node(const char* title, unsigned long flags);
    // A new menu put in front of the head's children; null beyond ten menus.
    _object* add_menu_node(const char* name, unsigned long flags);
    // Files `info` under every menu (`playlist` null) or under the named
    // playlist; 0 only when a playlist is named and there is no playlist menu.
    int add_child_node(_obj_info* info, const char* playlist);
    // The child of `parent` titled `title` (ignoring case), created if missing.
    _object* match(_object* parent, const char* title, unsigned long flags);
    // Inserts `node` among `parent`'s children in the parent's order.
    void add_child(_object* parent, _object* node);
    // Appends to the song list; returns the new song count. Needs d_mutex.
    int add_to_songlist(_object* node);
    // Rebuilds the song list in tree order, keeping d_current on its entry. Needs d_mutex.
    void renumber(_object* node);
    // renumber(null) under d_mutex.
    void sort_songs();
    // 1 when a direct child of `list` points at `info`.
    int is_on_list(_object* list, _obj_info* info);
    // Stores the flags of the record with info->path (0 when none) in *flags;
    // 1 when that record is in a tree.
    int is_queued(_obj_info* info, unsigned long* flags);
    // The last menu with MENU_PLAYLIST, or null.
    _object* get_playlist_head();
    long get_num_nodes();
    // d_song_list[index], or null outside 0..d_num_songs-1.
    _object* get_node(long index);
    void set_all_tracks_display_mode(unsigned long on);
    void set_ignore_case(unsigned long on);
    void lock() { d_mutex.Lock(); }
    void unlock() { d_mutex.Unlock(); }

    // --- play positions ---
    // The entry to play now; null at the end of the queue or when empty.
    _object* pop();
    // The entry before the current one; null when never popped or empty.
    _object* un_pop();
    // The entry pop will return next, or null.
    _object* get_next();
    _object* get_popped();
    long get_random_entry();
    void clear_play_status();
    void set_mode(unsigned long on);
    void set_repeat(unsigned long on);

    // --- editing ---
    // Copies `source` and its subtree under `parent` (this queue's head or one
    // of its nodes). Always 1.
    int copy_child_node(_object* parent, _object* source);
    void delete_node(_object* node);
    // The removal itself; needs d_mutex. Waits for the player to leave a
    // playing entry before freeing it.
    void internal_delete(_object* node, unsigned long clear_filed);
    void move_node(_object* node, unsigned long down);
    void clear_queue(unsigned long clear_filed);

    // --- the player's marks ---
    // Sets NODE_PLAYING on `node`; the player calls it without d_mutex.
    static void set_playing(_object* node);
    // Clears NODE_PLAYING and wakes a deletion waiting for it; never needs d_mutex.
    static void clear_playing(_object* node);

    _object d_head;
    CascadeMutex d_mutex;
    long d_num_songs;
    _object* d_menus[QUEUE_MAX_MENUS];
    long d_num_menus;
    _object** d_song_list;
    long d_song_list_size;
    _object* d_current_node;
    long d_current;
    long d_next;
    unsigned long d_mode;
    long d_started;
    LiravaHash d_hash;
    std::atomic<long> d_num_records;   // records allocated and not deleted
    std::atomic<long> d_num_bad_tags;  // songs the scanner dropped (root queue)

private:
    CascadeMutex d_hash_mutex;
};
