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
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/hash.h"
#include "library/object_slab.h"
#include "library/queue_listener.h"
#include "library/song.h"
#include "platform/core/cascade_mutex.h"
#include "platform/core/thread_annotations.h"

// A node of a song tree: menu, category, playlist, song entry or tree head.
struct _object {
    uint32_t flags;            // NODE_* bits; a menu carries its MENU_* type in bits 16-31
    SlabLink<_obj_info> info;  // the record of a song entry; null for every other node
    SlabLink<_object> child;   // first child
    SlabLink<_object> next;    // next sibling
    SlabLink<_object> prev;    // previous sibling; the parent for a first child
    SlabLink<_object> link;    // a library node and its play-queue copy point at each other
    TextLink title;
};

// Every queue's nodes: room for 32 million.
template <>
inline SlabRegion& slab_region_of<_object>() {
    static SlabRegion& region = *new SlabRegion(sizeof(_object), 1u << 25);
    return region;
}

constexpr uint32_t NODE_FIRST_CHILD = 0x1;
constexpr uint32_t NODE_QUEUED = 0x2;
constexpr uint32_t NODE_PLAYING = 0x4;
constexpr uint32_t NODE_PLAYED = 0x8;
// Drawn in the current round of a round shuffle (QUEUE_SHUFFLE_ROUNDS).
constexpr uint32_t NODE_DRAWN = 0x10;
// Taken out of the tree by unfile_records; kept until the next clear, so that
// a window or the player still holding it holds valid memory.
constexpr uint32_t NODE_RETIRED = 0x20;
// A song entry whose title is joined from its record's texts when read (see
// library/node_title.h): `title` holds the first half, the record the second.
constexpr uint32_t NODE_JOINED_TITLE = 0x40;
// With NODE_JOINED_TITLE: the first half is the song's title and the second
// its artist; without it the other way round.
constexpr uint32_t NODE_JOINED_TITLE_FIRST = 0x80;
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
// With QUEUE_RANDOM: shuffle in rounds, each entry once a round in a random
// order, previous going back through the round, the next entry drawn ahead.
constexpr unsigned long QUEUE_SHUFFLE_ROUNDS = 0x20;

class SiblingIndex;
class BulkFiling;
enum class SiblingOrder;

constexpr int QUEUE_MAX_MENUS = 10;
constexpr long QUEUE_SONG_LIST_STEP = 1024;

class LiravaQueue {
  public:
    LiravaQueue(const char* name, unsigned long mode);
    // Frees every node, and the records this queue's path hash made: those
    // live in the queue's blocks (see delete_queues_and_records).
    ~LiravaQueue();
    LiravaQueue(const LiravaQueue&) = delete;
    LiravaQueue& operator=(const LiravaQueue&) = delete;

    // --- records (path hash); each takes d_hash_mutex ---
    // The record for `path` in this queue, created (all zero but the pooled
    // path) when missing; null with a message for a null path or when memory
    // runs out.
    _obj_info* alloc_song_info(const char* path) EXCLUDES(d_hash_mutex);
    // alloc_song_info for a path pooled already (the database reader's).
    _obj_info* alloc_song_info(const SongPath& path) EXCLUDES(d_hash_mutex);
    // The same for a path whose hash (SongPath::hash) is `hash`.
    _obj_info* alloc_song_info(const SongPath& path, uint32_t hash) EXCLUDES(d_hash_mutex);
    // Removes the record from the path hash and frees it. A record that is not
    // this queue's is left alone, with a message.
    void delete_song_info(_obj_info* info) EXCLUDES(d_hash_mutex);
    // The record for `path` in the path hash, or null; never makes one.
    _obj_info* find_record(const char* path) EXCLUDES(d_hash_mutex);
    // Makes the path hash ready for `count` more records (LiravaHash::reserve).
    void reserve_records(unsigned long count) EXCLUDES(d_hash_mutex);
    // Number of records in the path hash.
    unsigned long get_record_count() EXCLUDES(d_hash_mutex);
    // Calls fn(record, user) for every record in hash order, under the hash
    // lock: `fn` must not take a queue lock.
    void enumerate_records(void (*fn)(_obj_info*, void*), void* user) EXCLUDES(d_hash_mutex);

    // --- tree and menus ---
    _object* get_head() { return &d_head; }
    char* get_queue_name() { return d_head.title; }
    // A new unlinked node; a null title becomes "[N/A]". Null (with a message)
    // when memory runs out. Nodes live in the queue's blocks: they are given
    // back by the deletions, or by free_node, and go with the queue.
    _object* allocate_node(const char* title, unsigned long flags) EXCLUDES(d_node_slab_mutex);
    // Gives back a node from allocate_node that is in no tree; null does nothing.
    void free_node(_object* node) EXCLUDES(d_node_slab_mutex);
    // A new menu put in front of the head's children; null beyond ten menus.
    // Takes d_mutex.
    _object* add_menu_node(const char* name, unsigned long flags) EXCLUDES(d_mutex);
    // Asks the processor, ahead of filing `record` (a copy of the record
    // about to be filed), for the memory its first lookup starts at: its
    // place in the path hash. Changes nothing; returns the path's hash, for
    // alloc_song_info. Takes d_hash_mutex.
    uint32_t prefetch_filing(const _obj_info& record) EXCLUDES(d_hash_mutex);
    // Files `info` under every menu (`playlist` null) or under the named
    // playlist; 0 only when a playlist is named and there is no playlist menu
    // (or `info` is null). Takes d_mutex.
    int add_child_node(_obj_info* info, const char* playlist) EXCLUDES(d_mutex);
    // Files each song under every menu as add_child_node(info, nullptr)
    // does, in order, under one taking of d_mutex. In a bulk the songs go a
    // menu level at a time, so that the table slots and nodes each level
    // needs are asked for ahead for all of them at once; the messages of one
    // song may then come among another's. Takes d_mutex.
    void add_child_nodes(_obj_info* const* infos, size_t count) EXCLUDES(d_mutex);
    // Songs add_child_nodes files a level at a time.
    static constexpr size_t FILING_BATCH = 64;
    // The first child of `parent` titled `title` (ignoring case), created if
    // missing; a null title never matches. Null when `parent` is null or memory
    // runs out. Needs d_mutex.
    _object* match(_object* parent, const char* title, unsigned long flags) REQUIRES(d_mutex);
    // Inserts `node` among `parent`'s children in the parent's order, in front
    // of the first sibling it does not sort after (a playlist appends). Needs d_mutex.
    void add_child(_object* parent, _object* node) REQUIRES(d_mutex);
    // Appends to the song list; returns the new song count, 0 when the list
    // cannot grow. Needs d_mutex.
    int add_to_songlist(_object* node) REQUIRES(d_mutex);
    // For loading many songs at once (the database), and only when every
    // menu is empty now; otherwise filing stays one by one. Until
    // end_bulk_filing, a category is found by its title in one table instead
    // of among its parent's children, and every new child goes in front of
    // its parent's list unsorted (a playlist's entries excepted, which
    // append). Anything but filing that changes the tree or its order (a
    // deletion, a move, a copy, a mode that orders) ends the bulk first.
    // Takes d_mutex.
    void begin_bulk_filing() EXCLUDES(d_mutex);
    // Sorts every list filed since begin_bulk_filing into the order filing
    // its children one by one gives (equal ones newest first), indexing the
    // long ones. Takes d_mutex.
    void end_bulk_filing() EXCLUDES(d_mutex);
    // Rebuilds the song list in tree order, keeping d_current on its entry. Needs d_mutex.
    void renumber() REQUIRES(d_mutex);
    // renumber() under d_mutex.
    void sort_songs() EXCLUDES(d_mutex);
    // 1 when a direct child of `list` points at `info`. Needs d_mutex.
    int is_on_list(_object* list, _obj_info* info) REQUIRES(d_mutex);
    // Stores the flags of the record with info->path (0 when none) in *flags;
    // 1 when that record is in a tree. Takes d_mutex, then d_hash_mutex.
    int is_queued(_obj_info* info, unsigned long* flags) EXCLUDES(d_mutex);
    // The last menu with MENU_PLAYLIST, or null. Menus change only while the
    // queue is quiet (start-up, rescan), so this takes no lock.
    _object* get_playlist_head();
    // The song count. Takes d_mutex.
    long get_num_nodes() EXCLUDES(d_mutex);
    // d_song_list[index], or null outside 0..d_num_songs-1. Takes d_mutex.
    _object* get_node(long index) EXCLUDES(d_mutex);
    // These set (non-zero) or clear one mode bit; they take d_mutex and affect
    // only nodes inserted afterwards.
    void set_all_tracks_display_mode(unsigned long on) EXCLUDES(d_mutex);
    void set_ignore_case(unsigned long on) EXCLUDES(d_mutex);
    void lock() ACQUIRE(d_mutex) { d_mutex.Lock(); }
    void unlock() RELEASE(d_mutex) { d_mutex.Unlock(); }
    // Tells `listener` (which outlives the queue; null: nobody) of the end of
    // the queue and of deleting the playing entry. Set before other threads
    // use the queue.
    void set_listener(LiravaQueueListener* listener) { d_listener = listener; }

    // --- play positions; each takes d_mutex unless it says otherwise ---
    // The entry to play now; null at the end of the queue or when empty. At
    // the end it tells the listener and, unless the program is ending, a
    // one-shot queue clears itself; that part runs without d_mutex.
    _object* pop() EXCLUDES(d_mutex);
    // The entry before the current one; null when never popped or empty.
    _object* un_pop() EXCLUDES(d_mutex);
    // The entry pop will return next, or null.
    _object* get_next() EXCLUDES(d_mutex);
    // The entry popped last, or null.
    _object* get_popped() EXCLUDES(d_mutex);
    // An index for shuffle play, preferring entries not yet played. Needs d_mutex.
    long get_random_entry() REQUIRES(d_mutex);
    // Clears NODE_PLAYED on every entry of the song list. Needs d_mutex.
    void clear_play_status() REQUIRES(d_mutex);
    void set_mode(unsigned long on) EXCLUDES(d_mutex);
    void set_repeat(unsigned long on) EXCLUDES(d_mutex);
    // Shuffle in rounds (QUEUE_SHUFFLE_ROUNDS) instead of drawing each entry
    // afresh; a change starts a new round. Takes d_mutex.
    void set_shuffle_rounds(unsigned long on) EXCLUDES(d_mutex);

    // --- editing; each takes d_mutex unless it says otherwise ---
    // Copies `source` and its subtree under `parent` (this queue's head or one
    // of its nodes) and rebuilds the song list. `source_queue` is the queue
    // that holds `source`: its lock is taken too (both without a fixed order),
    // so a scan filing into it cannot change the subtree while it is copied.
    // Always 1.
    int copy_child_node(_object* parent, _object* source, LiravaQueue* source_queue = nullptr);
    // Removes `node` and its subtree; null does nothing. A song that is
    // then in none of this queue's playlists loses SONG_IN_PLAYLIST.
    void delete_node(_object* node) EXCLUDES(d_mutex);
    // The removal itself, with delete_node's effect on the playlist marks;
    // needs d_mutex. Waits for the player to leave a playing entry before
    // freeing it.
    void internal_delete(_object* node, unsigned long clear_filed) REQUIRES(d_mutex);
    // Takes `records` out of this queue: every node that shows one leaves the
    // tree, then every category left empty; the song list is rebuilt and the
    // records leave the path hash, so that their paths can be filed afresh.
    // The nodes are retired, not freed (NODE_RETIRED, freed at the next
    // clear): a window may keep them, and a playing one plays to its end.
    // The records stay allocated until the queue goes: another queue's
    // entries may still show them. Counts in d_unfile_count. Takes d_mutex,
    // then d_hash_mutex.
    void unfile_records(const std::unordered_set<const _obj_info*>& records) EXCLUDES(d_mutex);
    // Retires the playlist `name` (its node under the playlist menu, with its
    // entries) as unfile_records does; the songs then in no tree leave the
    // path hash. False when there is none. Takes d_mutex, then d_hash_mutex.
    bool remove_playlist(const char* name) EXCLUDES(d_mutex);
    // Swaps `node` with its previous (`down` 0) or next sibling.
    void move_node(_object* node, unsigned long down) EXCLUDES(d_mutex);
    // Removes every node, menus included; keeps the records, the path hash
    // and the record count. The songs of its playlists lose SONG_IN_PLAYLIST.
    void clear_queue(unsigned long clear_filed) EXCLUDES(d_mutex);

    // --- the player's marks; none needs d_mutex ---
    // Sets NODE_PLAYING on `node`.
    static void set_playing(_object* node);
    // Clears NODE_PLAYING and wakes a deletion waiting for it.
    static void clear_playing(_object* node);
    // Sets NODE_PLAYED and clears NODE_PLAYING in one step (the end of a song)
    // and wakes a deletion waiting for it. The entry may be freed as soon as
    // this returns.
    static void finish_playing(_object* node);

    // Every node of the tree, the head first. A leaf lock: nodes are made
    // with and without d_mutex.
    CascadeMutex d_node_slab_mutex;
    ObjectSlab d_node_slab GUARDED_BY(d_node_slab_mutex){slab_region_of<_object>()};
    _object& d_head;
    CascadeMutex d_mutex;
    long d_num_songs GUARDED_BY(d_mutex);
    // Menus change only while the queue is quiet (start-up, rescan).
    _object* d_menus[QUEUE_MAX_MENUS];
    long d_num_menus;
    SlabLink<_object>* d_song_list GUARDED_BY(d_mutex);
    long d_song_list_size GUARDED_BY(d_mutex);
    _object* d_current_node GUARDED_BY(d_mutex);
    long d_current GUARDED_BY(d_mutex);
    long d_next GUARDED_BY(d_mutex);
    unsigned long d_mode GUARDED_BY(d_mutex);
    long d_started GUARDED_BY(d_mutex);
    LiravaHash d_hash GUARDED_BY(d_hash_mutex);
    std::atomic<long> d_num_records;   // records allocated and not deleted
    std::atomic<long> d_num_bad_tags;  // songs the scanner dropped (root queue)
    // Counts the times every node of the tree was freed at once (clearing);
    // changed under d_mutex. A viewer that keeps node pointers remembers it
    // and drops them when it has moved on.
    std::atomic<unsigned long> d_clear_count{0};
    // Counts the times nodes were retired (unfile_records, remove_playlist);
    // changed under d_mutex. A viewer that keeps node pointers then drops
    // those with NODE_RETIRED.
    std::atomic<unsigned long> d_unfile_count{0};

  private:
    // Sets (`on` non-zero) or clears `bit` of d_mode under d_mutex, then logs
    // "Setting <name> to 0x<mode>" at level 5.
    void set_mode_bit(unsigned long bit, unsigned long on, const char* name) EXCLUDES(d_mutex);
    // The index to play after d_current: a shuffle draw, the next entry, or 0
    // at the end with repeat (past the end without). Needs d_mutex.
    long following_entry() REQUIRES(d_mutex);

    // --- shuffle in rounds (queue_rounds.cpp); each needs d_mutex ---
    // True when the queue shuffles in rounds.
    bool in_rounds() const REQUIRES(d_mutex) {
        return (d_mode & QUEUE_RANDOM) && (d_mode & QUEUE_SHUFFLE_ROUNDS);
    }
    // Draws the next entry of the round among those not drawn yet (never the
    // current one while another is left) and marks it drawn. At the end of a
    // round a new one starts with repeat; without, past the end.
    long draw_round_entry() REQUIRES(d_mutex);
    // Notes the move from d_current to `index` going forward: the entry left
    // joins the round's history, the new one is marked drawn.
    void enter_round_entry(long index) REQUIRES(d_mutex);
    // The entry before the current one in the round, making the one left the
    // next; the current one again at the round's start. Null when empty.
    _object* round_back() REQUIRES(d_mutex);
    // The entry to play after the current one: the next of those walked back
    // over, else a new draw.
    long next_round_entry() REQUIRES(d_mutex);
    // Clears every entry's NODE_DRAWN: a new round.
    void clear_round_marks() REQUIRES(d_mutex);
    // Forgets the round: every mark, the history.
    void restart_round() REQUIRES(d_mutex);
    // The index of `node` in the song list, or -1.
    long index_of(const _object* node) const REQUIRES(d_mutex);

    // The entries played before the current one, oldest first, across
    // rounds (round shuffle only); an entry leaves it when it is freed.
    std::vector<_object*> d_round_history GUARDED_BY(d_mutex);
    // The entries previous walked back over, the next to play last.
    std::vector<_object*> d_round_ahead GUARDED_BY(d_mutex);
    // The nodes unfile_records took out of the tree, freed at the next clear.
    std::vector<_object*> d_retired GUARDED_BY(d_mutex);
    // Frees the subtrees below `node` (children first) without relinking them.
    void release_children(_object* node, unsigned long clear_filed, bool wait_for_player)
        REQUIRES(d_mutex);
    // Frees one node that is already out of its tree: its link, the player, the record's mark.
    void release_node(_object* node, unsigned long clear_filed, bool wait_for_player)
        REQUIRES(d_mutex);
    // Takes `node` out of its sibling list.
    void unlink_node(_object* node) REQUIRES(d_mutex);
    // Retires every category below `parent` that shows no song (after its own
    // empty categories went). Needs d_mutex.
    void prune_empty_categories(_object* parent) REQUIRES(d_mutex);
    // Takes `node` and its subtree out of the tree into d_retired, with
    // delete_node's effect on the playlist marks. Needs d_mutex.
    void retire(_object* node) REQUIRES(d_mutex);
    void retire_subtree(_object* node) REQUIRES(d_mutex);
    // Makes `node` the last child of `parent`.
    void append_child(_object* parent, _object* node) REQUIRES(d_mutex);
    // Swaps `node` with its previous sibling; a first child stays.
    void swap_with_previous(_object* node) REQUIRES(d_mutex);
    void copy_subtree(_object* parent, _object* source) REQUIRES(d_mutex);
    // Where a song's entry goes in one menu: the parent, and the joined-title
    // flags of the entry.
    struct MenuEntry {
        _object* parent = nullptr;
        uint32_t joined = 0;
    };
    // Marks `info` as filed and returns true, unless it is null or filed
    // already (said as add_child_node says it).
    bool claim_for_filing(_obj_info* info) REQUIRES(d_mutex);
    // Files at most FILING_BATCH songs under every menu as add_child_node
    // does each, a menu level at a time across them.
    void file_songs(_obj_info* const* infos, size_t count) REQUIRES(d_mutex);
    // Finds or makes the categories of each song under `menu`, a level at a
    // time across the songs: each song's entry place in `places`, a null
    // parent when the song stays out of the menu or memory runs out.
    void place_in_menu(_object* menu, _obj_info* const* infos, size_t count, MenuEntry* places)
        REQUIRES(d_mutex);
    // The tree head, the slab's first node; throws std::bad_alloc when
    // memory runs out, as a queue cannot be made without it.
    _object& new_head() EXCLUDES(d_node_slab_mutex);
    // allocate_node, with `title` taken as it is when `pooled` says it is
    // already a pooled text (a record's texts are).
    _object* new_node(const char* title, bool pooled, unsigned long flags)
        EXCLUDES(d_node_slab_mutex);
    // A new song entry for `info` under `parent`, titled by the record's own
    // title or, with NODE_JOINED_TITLE in `joined`, by its artist and title
    // joined; also appended to the song list. False (with a message) when
    // memory runs out. With `in_front`, the entry goes first among the
    // parent's children instead of in its place.
    bool file_entry(_object* parent, _obj_info* info, uint32_t joined, bool in_front = false)
        REQUIRES(d_mutex);
    // Makes `node` the first child of `parent`; in a bulk, notes a parent
    // that had no child, and leaves the old first child marked first and
    // linked back to the parent (its parent stays found through it) for the
    // sort at the end to set right.
    void link_in_front(_object* parent, _object* node) REQUIRES(d_mutex);
    // Links every child of `parent` back to the one before it and marks only
    // the first as first: a bulk's list that is not sorted.
    void mend_back_links(_object* parent) REQUIRES(d_mutex);
    // Takes the children off `parent` and files them again with add_child,
    // the last first: for a list filed newest first, the order filing them
    // one by one gives. What sorting a bulk's list does when memory runs out.
    void file_children_again(_object* parent) REQUIRES(d_mutex);
    // The first child of `parent` whose title equals `title` ignoring case,
    // walking the list and saying so for each child without a title and,
    // when `title` is null, for each child (a null title never matches).
    // Counts the children passed over in *walked.
    _object* walk_for_title(_object* parent, const char* title, long* walked) REQUIRES(d_mutex);
    // match, with `title` taken as it is for a new category when `pooled`
    // says it is already a pooled text (a record's texts are).
    _object* match(_object* parent, const char* title, unsigned long flags, bool pooled)
        REQUIRES(d_mutex);
    // match while filing in bulk: the category from the bulk's table, or a
    // new one in front of the parent's children. `hash` is folded_text_hash
    // of a non-null title.
    _object* match_in_bulk(_object* parent, const char* title, unsigned long flags, bool pooled,
                           uint32_t hash) REQUIRES(d_mutex);
    // Ends a bulk (nothing when none is under way): every list it filed is
    // sorted and the long ones indexed; filing goes on one by one.
    void settle_bulk_filing() REQUIRES(d_mutex);
    // Sorts the children of `parent`, filed newest first, into their order.
    void sort_filed_children(_object* parent) REQUIRES(d_mutex);
    // Filing in bulk since begin_bulk_filing; null otherwise.
    std::unique_ptr<BulkFiling> d_bulk GUARDED_BY(d_mutex);
    // Files `info` under the named playlist; 0 when there is no playlist menu.
    int file_in_playlist(_obj_info* info, const char* playlist) REQUIRES(d_mutex);
    // What pop does at the end of the queue; runs without d_mutex.
    void reached_end() EXCLUDES(d_mutex);

    // --- indexes of large child lists (queue_siblings.cpp); all need d_mutex ---
    // The order a new child of `parent` goes in under the current mode.
    SiblingOrder order_under(const _object* parent) const REQUIRES(d_mutex);
    // The index of `parent`'s children, or null when it has none.
    SiblingIndex* find_sibling_index(const _object* parent) REQUIRES(d_mutex);
    // The index of `parent`'s children re-keyed for `order` if need be; null
    // when it has none or re-keying runs out of memory (the index is dropped).
    SiblingIndex* sibling_index_for(_object* parent, SiblingOrder order) REQUIRES(d_mutex);
    // Indexes `parent`'s children after a walk of `walked` of them found the
    // list long; does nothing for a short walk or when memory runs out.
    void index_children_after_walk(_object* parent, long walked) REQUIRES(d_mutex);
    // Drops the index of `parent`'s children: call it before relinking them
    // other than by add_child, and before freeing `parent`.
    void forget_sibling_index(const _object* parent) REQUIRES(d_mutex);
    // forget_sibling_index for the parent of `node`, which is in a child list.
    void forget_siblings_of(const _object* node) REQUIRES(d_mutex);
    // Drops every index (the whole tree goes).
    void forget_all_sibling_indexes() REQUIRES(d_mutex);
    // Frees every child of the head and forgets menus and songs. Needs d_mutex.
    void release_all(unsigned long clear_filed, bool wait_for_player) REQUIRES(d_mutex);

    // --- playlist marks (queue_playlist_marks.cpp); all need d_mutex ---
    // The records of the song entries in `node`'s subtree when it lies in the
    // playlist menu (the menu included); none elsewhere.
    std::vector<_obj_info*> playlist_records_below(_object* node) REQUIRES(d_mutex);
    // After `records` left playlists: each forgets the playlist name it was
    // written under, and one that no playlist under `menu` (the playlist
    // menu that remains, or null) holds any more loses SONG_IN_PLAYLIST.
    void leave_playlists(const std::vector<_obj_info*>& records, _object* menu) REQUIRES(d_mutex);

    CascadeMutex d_hash_mutex;
    // The records alloc_song_info makes.
    ObjectSlab d_record_slab GUARDED_BY(d_hash_mutex){slab_region_of<_obj_info>()};
    LiravaQueueListener* d_listener = nullptr;
    // Per parent with a long child list, the index that finds a new child's
    // place and a category's title without walking the list; guarded by d_mutex.
    std::unordered_map<const _object*, std::unique_ptr<SiblingIndex>> d_sibling_indexes
        GUARDED_BY(d_mutex);
};
