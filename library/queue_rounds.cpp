// Shuffle in rounds: every entry once a round, in a random order drawn one
// entry ahead, so the entry shown as coming next is the one that plays next;
// previous walks back through what has played, and next then walks forward
// through the same entries before it draws again.

#include <cstdlib>

#include "library/node_flags.h"
#include "library/queue.h"

namespace {

// The most entries previous can walk back through; beyond it the oldest half
// is forgotten.
constexpr size_t ROUND_HISTORY_MAX = 10000;

}  // namespace

long LiravaQueue::draw_round_entry() {
    const _object* current =
        d_current >= 0 && d_current < d_num_songs ? d_song_list[d_current] : nullptr;
    long left = 0;
    for (long index = 0; index < d_num_songs; ++index) {
        const _object* node = d_song_list[index];
        if (node != current && !node_has(node, NODE_DRAWN)) ++left;
    }
    if (left == 0) {
        if (!(d_mode & QUEUE_REPEAT) || d_num_songs == 0) return d_num_songs;
        clear_round_marks();
        // A new round never begins with the entry that ended the last one,
        // unless it is the only one.
        if (d_num_songs == 1) current = nullptr;
        left = current ? d_num_songs - 1 : d_num_songs;
    }
    long pick = rand() % left;
    for (long index = 0; index < d_num_songs; ++index) {
        _object* node = d_song_list[index];
        if (node == current || node_has(node, NODE_DRAWN)) continue;
        if (pick-- == 0) {
            node_flags_set(node, NODE_DRAWN);
            return index;
        }
    }
    return d_num_songs;
}

void LiravaQueue::enter_round_entry(long index) {
    if (d_current >= 0 && d_current < d_num_songs && d_current != index) {
        if (d_round_history.size() >= ROUND_HISTORY_MAX)
            d_round_history.erase(d_round_history.begin(),
                                  d_round_history.begin() + ROUND_HISTORY_MAX / 2);
        d_round_history.push_back(d_song_list[d_current]);
    }
    if (!d_round_ahead.empty() && index >= 0 && index < d_num_songs &&
        d_round_ahead.back() == d_song_list[index])
        d_round_ahead.pop_back();
    if (index >= 0 && index < d_num_songs) node_flags_set(d_song_list[index], NODE_DRAWN);
}

_object* LiravaQueue::round_back() {
    if (d_num_songs == 0) return nullptr;
    while (!d_round_history.empty()) {
        const long index = index_of(d_round_history.back());
        d_round_history.pop_back();
        if (index < 0) continue;
        // An entry drawn ahead and never played goes back to the round;
        // one walked back over stays drawn.
        if (d_round_ahead.empty() && d_next >= 0 && d_next < d_num_songs && d_next != d_current)
            node_flags_clear(d_song_list[d_next], NODE_DRAWN);
        d_round_ahead.push_back(d_song_list[d_current]);
        d_next = d_current;
        d_current = index;
        return d_song_list[d_current];
    }
    if (d_current < 0 || d_current >= d_num_songs) return nullptr;
    return d_song_list[d_current];
}

long LiravaQueue::next_round_entry() {
    while (!d_round_ahead.empty()) {
        const long index = index_of(d_round_ahead.back());
        if (index >= 0) return index;
        d_round_ahead.pop_back();
    }
    return draw_round_entry();
}

void LiravaQueue::clear_round_marks() {
    for (long index = 0; index < d_num_songs; ++index)
        node_flags_clear(d_song_list[index], NODE_DRAWN);
}

void LiravaQueue::restart_round() {
    clear_round_marks();
    d_round_history.clear();
    d_round_ahead.clear();
}

long LiravaQueue::index_of(const _object* node) const {
    for (long index = 0; index < d_num_songs; ++index)
        if (d_song_list[index] == node) return index;
    return -1;
}

void LiravaQueue::set_shuffle_rounds(unsigned long on) {
    set_mode_bit(QUEUE_SHUFFLE_ROUNDS, on, "shuffle rounds");
}
