// Play positions: the entry to play now, going back, the entry that comes
// next, and the end of the queue.

#include <mutex>

#include "diag/log.h"
#include "library/queue.h"

_object* LiravaQueue::pop() {
    {
        CascadeLock guard(d_mutex);
        if (d_num_songs == 0) return nullptr;
        if (d_next < d_num_songs) {
            // A queue cleared after it had started has d_next -1: it starts over.
            if (!d_started || d_next < 0) {
                LIRAVA_LOG(queue_domain, 5, "Queue not initialized, getting initial value\n");
                if (in_rounds()) restart_round();
                d_next = in_rounds()               ? draw_round_entry()
                         : (d_mode & QUEUE_RANDOM) ? get_random_entry()
                                                   : 0;
                // A one-entry one-shot queue draws "past the end" to end after
                // one song; the first song is still entry 0.
                if (d_next >= d_num_songs) d_next = 0;
            }
            if (in_rounds()) enter_round_entry(d_next);
            d_current = d_next;
            d_next = following_entry();
            d_started = 1;
            LIRAVA_LOG(queue_domain, 5, "poping song %d\n", static_cast<int>(d_current));
            return d_song_list[d_current];
        }
    }
    // Clearing the queue and ending the program both take locks of their own.
    reached_end();
    return nullptr;
}

void LiravaQueue::reached_end() {
    if (d_listener && !d_listener->queue_ended(this)) return;
    bool once;
    {
        CascadeLock guard(d_mutex);
        once = (d_mode & QUEUE_ONCE) != 0;
    }
    if (once) {
        LIRAVA_LOG(queue_domain, 5, "Reached end of queue, clearing...\n");
        clear_queue(0);
        CascadeLock guard(d_mutex);
        d_started = 0;
    }
}

_object* LiravaQueue::un_pop() {
    CascadeLock guard(d_mutex);
    if (d_num_songs == 0) return nullptr;
    if (d_next == -1) {
        LIRAVA_LOG(queue_domain, 5, "Tried to get previous song from an uninitialize queue!\n");
        return nullptr;
    }
    if (in_rounds()) {
        _object* back = round_back();
        LIRAVA_LOG(queue_domain, 5, "poping song %d\n", static_cast<int>(d_current));
        return back;
    }
    d_next = d_current;
    if (d_mode & QUEUE_RANDOM) {
        d_current = get_random_entry();
    } else {
        d_current = d_current - 1;
    }
    // Below 0 wraps to the last entry; so does a draw past the end (one-shot queue).
    if (d_current < 0 || d_current >= d_num_songs) d_current = d_num_songs - 1;
    LIRAVA_LOG(queue_domain, 5, "poping song %d\n", static_cast<int>(d_current));
    return d_song_list[d_current];
}

_object* LiravaQueue::get_next() {
    CascadeLock guard(d_mutex);
    if (!d_started) return nullptr;
    if (d_next == d_current) {
        d_next = following_entry();
    }
    if (d_next < 0 || d_next >= d_num_songs) return nullptr;
    return d_song_list[d_next];
}

_object* LiravaQueue::get_popped() {
    CascadeLock guard(d_mutex);
    if (d_current < 0 || d_current >= d_num_songs) return nullptr;
    return d_song_list[d_current];
}

void LiravaQueue::set_mode(unsigned long on) {
    set_mode_bit(QUEUE_RANDOM, on, "random");
}

void LiravaQueue::set_repeat(unsigned long on) {
    set_mode_bit(QUEUE_REPEAT, on, "repeat");
}

long LiravaQueue::following_entry() {
    if (in_rounds()) return next_round_entry();
    if (d_mode & QUEUE_RANDOM) return get_random_entry();
    long next = d_current + 1;
    if (next >= d_num_songs && (d_mode & QUEUE_REPEAT)) {
        LIRAVA_LOG(queue_domain, 5, "Repeat is on, repeating...\n");
        next = 0;
    }
    return next;
}
