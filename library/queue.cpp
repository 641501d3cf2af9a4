// Construction, menus, modes and access to the song list.

#include "library/queue.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "diag/log.h"
#include "library/bulk_filing.h"
#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/sibling_index.h"

// The head comes from new_head, which uses the node slab and its mutex, so both must be declared
// before d_head in the class.
LiravaQueue::LiravaQueue(const char* name, unsigned long mode)
    : d_head(new_head()),
      d_num_songs(0),
      d_menus{},
      d_num_menus(0),
      d_song_list(nullptr),
      d_song_list_size(0),
      d_current_node(nullptr),
      d_current(-1),
      d_next(-1),
      d_mode(mode),
      d_started(0),
      d_num_records(0),
      d_num_bad_tags(0) {
    LIRAVA_LOG(queue_domain, 3, "LiravaQueue constructor with %s\n", printable(name));

    // Shuffle uses the process's one generator; every queue reseeds it.
    struct timeval now;
    gettimeofday(&now, nullptr);
    srand(static_cast<unsigned>(now.tv_sec));

    d_head.flags = NODE_CATEGORY;
    // Stays null when `name` is null or no pool is installed, so readers of the head's title must
    // allow for that.
    d_head.title = pool_text(name);

    // The memory is not cleared: only the slots below d_num_songs hold entries. If it fails, the
    // size stays 0 beside the null list.
    d_song_list =
        static_cast<SlabLink<_object>*>(malloc(QUEUE_SONG_LIST_STEP * sizeof(SlabLink<_object>)));
    if (!d_song_list) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS,
                   "Failed to allocate memory for song list (this is fatal!)\n");
        return;
    }
    d_song_list_size = QUEUE_SONG_LIST_STEP;
}

LiravaQueue::~LiravaQueue() {
    LIRAVA_LOG(queue_domain, 3, "LiravaQueue: deconstructor called\n");
    {
        CascadeLock guard(d_mutex);
        // The player has been joined before the queues go, so nobody is left
        // to clear NODE_PLAYING: waiting for it here could only hang.
        release_all(0, false);
        free(d_song_list);
        d_song_list = nullptr;
        d_song_list_size = 0;
    }
    LIRAVA_LOG(queue_domain, 3, "LiravaQueue: deconstructor finished\n");
}

_object* LiravaQueue::allocate_node(const char* title, unsigned long flags) {
    return new_node(title, false, flags);
}

// Only returns the memory. The caller must have unlinked the node from its tree and lists first;
// its title belongs to the string pool and is not freed here.
void LiravaQueue::free_node(_object* node) {
    CascadeLock guard(d_node_slab_mutex);
    d_node_slab.release(node);
}

// Throws where new_node returns null, because a reference has no way to say that there is no node.
_object& LiravaQueue::new_head() {
    CascadeLock guard(d_node_slab_mutex);
    auto* head = static_cast<_object*>(d_node_slab.allocate());
    if (!head) throw std::bad_alloc();
    return *head;
}

// `pooled` promises that `title` already is pool text, which is then stored without another
// lookup. The slab lock ends with its block, before the failure path calls free_node, which takes
// it again.
_object* LiravaQueue::new_node(const char* title, bool pooled, unsigned long flags) {
    _object* node;
    {
        CascadeLock guard(d_node_slab_mutex);
        node = static_cast<_object*>(d_node_slab.allocate());
    }
    if (!node) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "allocate_node: Failed to allocate memory\n");
        return nullptr;
    }
    if (!title) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "allocate_node: Invalid title pointer\n");
        title = MISSING_TEXT;
        // The placeholder is a plain constant, so it must go through the pool whatever the caller
        // promised.
        pooled = false;
    }
    node->title = pooled ? title : pool_text(title);
    if (!node->title) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "allocate_node: Failed to allocate memory\n");
        free_node(node);
        return nullptr;
    }
    // A plain store is enough here, as the node is in no tree yet and no other thread can reach
    // it.
    node->flags = static_cast<uint32_t>(flags);
    return node;
}

_object* LiravaQueue::add_menu_node(const char* name, unsigned long flags) {
    CascadeLock guard(d_mutex);
    LIRAVA_LOG(queue_domain, 2, "add_menu_node: %s, %d\n", printable(name),
               static_cast<int>(d_num_menus));
    // Checked before allocating, so a refused menu leaves nothing to free.
    if (d_num_menus >= QUEUE_MAX_MENUS) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "add_menu_node: Tried to add menu beyond max of 10\n");
        return nullptr;
    }
    _object* menu = allocate_node(name, flags);
    if (!menu) return nullptr;
    d_menus[d_num_menus++] = menu;
    // The head's child list is about to change, so an index built over it would no longer match.
    forget_sibling_index(&d_head);

    // Menus go in front without NODE_FIRST_CHILD and without a prev to the
    // head, so the child list shows them newest first.
    _object* first = d_head.child;
    if (!first) {
        LIRAVA_LOG(queue_domain, 4, "add_menu_item: Adding first child item!\n");
    } else {
        menu->next = first;
        first->prev = menu;
        // A node put behind a menu is no longer its parent's first child.
        node_flags_clear(first, NODE_FIRST_CHILD);
    }
    d_head.child = menu;
    return menu;
}

// Searches from the newest menu back, so with several playlist menus the last one added wins.
// Takes no lock itself.
_object* LiravaQueue::get_playlist_head() {
    for (long index = d_num_menus - 1; index >= 0; index--) {
        if (node_has(d_menus[index], MENU_PLAYLIST)) return d_menus[index];
    }
    return nullptr;
}

long LiravaQueue::get_num_nodes() {
    CascadeLock guard(d_mutex);
    return d_num_songs;
}

_object* LiravaQueue::get_node(long index) {
    CascadeLock guard(d_mutex);
    LIRAVA_LOG(queue_domain, 10, "Getting object at %ld\n", index);
    // Valid positions run from 0 to d_num_songs - 1: with 3 songs, index 3 gives null, as does -1.
    if (index < 0 || index >= d_num_songs) return nullptr;
    _object* node = d_song_list[index];
    LIRAVA_LOG(queue_domain, 10, "  object = %s\n", node_title_text(node).c_str());
    return node;
}

// Changes the queue's mode bit, not the titles already joined: those follow the
// NODE_JOINED_TITLE_FIRST flag of their own node.
void LiravaQueue::set_all_tracks_display_mode(unsigned long on) {
    set_mode_bit(QUEUE_TITLE_FIRST, on, "queue modes");
}

void LiravaQueue::set_ignore_case(unsigned long on) {
    set_mode_bit(QUEUE_IGNORE_CASE, on, "queue modes");
}

void LiravaQueue::set_mode_bit(unsigned long bit, unsigned long on, const char* name) {
    CascadeLock guard(d_mutex);
    // Lists filed in bulk are sorted under the mode they were filed in.
    if (bit & (QUEUE_TITLE_FIRST | QUEUE_IGNORE_CASE)) settle_bulk_filing();
    const bool rounds_before = in_rounds();
    if (on) {
        d_mode |= bit;
    } else {
        d_mode &= ~bit;
    }
    if (in_rounds() != rounds_before) {
        // A round begins (or ends) here: the entry playing counts as its
        // first, and the one shown as coming next is drawn from it.
        restart_round();
        if (in_rounds() && d_current >= 0 && d_current < d_num_songs) {
            node_flags_set(d_song_list[d_current], NODE_DRAWN);
            if (d_started) d_next = draw_round_entry();
        }
    }
    LIRAVA_LOG(queue_domain, 5, "Setting %s to 0x%x\n", name, static_cast<unsigned>(d_mode));
}
