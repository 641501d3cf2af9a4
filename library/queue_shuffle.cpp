// Shuffle: a random entry, preferring those not played yet.

#include <cstdlib>

#include "library/node_flags.h"
#include "library/queue.h"

namespace {
constexpr int SHUFFLE_DRAWS = 3;
}

long LiravaQueue::get_random_entry() {
    long count = d_num_songs;
    // A one-entry one-shot queue answers "past the end", so it ends after one song.
    if (count < 2) return (d_mode & QUEUE_ONCE) ? count : 0;
    for (int draw = 0; draw < SHUFFLE_DRAWS; draw++) {
        long index = rand() % count;
        if (!node_has(d_song_list[index], NODE_PLAYED)) return index;
    }
    // Unlucky: the first entry not played yet, in list order.
    for (long index = 0; index < count; index++) {
        if (!node_has(d_song_list[index], NODE_PLAYED)) return index;
    }
    clear_play_status();
    return rand() % count;
}

void LiravaQueue::clear_play_status() {
    for (long index = 0; index < d_num_songs; index++)
        node_flags_clear(d_song_list[index], NODE_PLAYED);
}
