// The flat song list: appended to while songs are filed, rebuilt in tree
// order after every edit and at the end of a scan.

#include <cstdlib>
#include <mutex>

#include "diag/log.h"
#include "library/node_flags.h"
#include "library/queue.h"

namespace {

// Appends every playable entry below the sibling list starting at `node`,
// depth first, noting the new index of `current`.
void collect_entries(LiravaQueue& queue, _object* node, _object* current) REQUIRES(queue.d_mutex) {
    for (; node; node = node->next) {
        // The tree lies anywhere in memory: the sibling is fetched while the
        // subtree is walked.
        __builtin_prefetch(node->next.get());
        if (node->child) {
            collect_entries(queue, node->child, current);
        } else if (node_has(node, NODE_ENTRY) && node->info) {
            if (queue.add_to_songlist(node) && node == current)
                queue.d_current = queue.d_num_songs - 1;
        }
    }
}

}  // namespace

int LiravaQueue::add_to_songlist(_object* node) {
    if (d_num_songs >= d_song_list_size) {
        long new_size = d_song_list_size + QUEUE_SONG_LIST_STEP;
        auto* grown = static_cast<SlabLink<_object>*>(
            realloc(d_song_list, new_size * sizeof(SlabLink<_object>)));
        if (!grown) {
            LIRAVA_LOG(queue_domain, LOG_ALWAYS,
                       "add_to_songlist: Failed to grow the song list to %ld entries\n", new_size);
            return 0;
        }
        d_song_list = grown;
        d_song_list_size = new_size;
    }
    d_song_list[d_num_songs++] = node;
    return static_cast<int>(d_num_songs);
}

void LiravaQueue::renumber() {
    // Compared by address only: the entry may be gone already.
    d_current_node = d_current >= 0 && d_current < d_num_songs ? d_song_list[d_current] : nullptr;
    const _object* next_node =
        d_next >= 0 && d_next < d_num_songs && d_next != d_current ? d_song_list[d_next] : nullptr;
    d_num_songs = 0;
    d_current = -1;
    if (!d_head.child) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "LiravaQueue::renumber: Queue has no data\n");
        return;
    }
    collect_entries(*this, d_head.child, d_current_node);
    if (in_rounds() && d_started) {
        // The entry drawn ahead stays the next one wherever it moved; a
        // deleted one is drawn again.
        d_next = next_node ? index_of(next_node) : -1;
        if (d_next < 0) d_next = next_round_entry();
        return;
    }
    if (d_next >= d_num_songs) d_next = (d_mode & QUEUE_RANDOM) ? get_random_entry() : 0;
}

void LiravaQueue::sort_songs() {
    CascadeLock guard(d_mutex);
    renumber();
}
