/*
 * Turns each control into a command for the player thread or a setting on the queues. The
 * transport methods send through send_command, some after a look at the state; shuffle and repeat
 * store their switch in the application and pass it to the library and the play queue.
 * first_with_songs walks one fixed order of queues: queue_to_play starts it at the top,
 * has_songs_after one place behind the given queue.
 */
#include "app/playback_control.h"

#include "app/lirava.h"

uint64_t LiravaPlaybackControl::play() {
    return d_app.is_state(STATE_PLAY) ? 0 : d_app.send_command(STATE_PLAY);
}

uint64_t LiravaPlaybackControl::pause() {
    return d_app.is_state(STATE_PLAY) ? d_app.send_command(STATE_PAUSE) : 0;
}

uint64_t LiravaPlaybackControl::play_or_pause() {
    return d_app.send_command(d_app.is_state(STATE_PLAY) ? STATE_PAUSE : STATE_PLAY);
}

uint64_t LiravaPlaybackControl::stop() {
    return d_app.send_command(STATE_STOP);
}

uint64_t LiravaPlaybackControl::next() {
    return d_app.send_command(STATE_NEXT);
}

uint64_t LiravaPlaybackControl::previous() {
    return d_app.send_command(STATE_PREVIOUS);
}

uint64_t LiravaPlaybackControl::play_queued_entry() {
    return d_app.send_command(d_app.is_state(STATE_PLAY) ? STATE_NEXT : STATE_PLAY);
}

void LiravaPlaybackControl::toggle_shuffle() {
    set_shuffle(!d_app.d_shuffle);
}

void LiravaPlaybackControl::toggle_repeat() {
    set_repeat(!d_app.d_repeat);
}

void LiravaPlaybackControl::set_shuffle(bool on) {
    d_app.d_shuffle = on ? 1 : 0;
    for (LiravaQueue* queue : {d_app.d_root_q, d_app.d_play_q})
        if (queue) queue->set_mode(on ? 1 : 0);
}

void LiravaPlaybackControl::set_repeat(bool on) {
    d_app.d_repeat = on ? 1 : 0;
    for (LiravaQueue* queue : {d_app.d_root_q, d_app.d_play_q})
        if (queue) queue->set_repeat(on ? 1 : 0);
}

void LiravaPlaybackControl::set_shuffle_rounds(bool on) {
    for (LiravaQueue* queue : {d_app.d_root_q, d_app.d_play_q})
        if (queue) queue->set_shuffle_rounds(on ? 1 : 0);
}

void LiravaPlaybackControl::set_volume(unsigned short volume) {
    if (d_app.d_player) d_app.d_player->set_volume(volume);
}

LiravaQueue* LiravaPlaybackControl::queue_to_play() const {
    return first_with_songs(0);
}

bool LiravaPlaybackControl::has_songs_after(const LiravaQueue* queue) const {
    const LiravaQueue* order[] = {d_app.d_once_q, d_app.d_play_q, d_app.d_root_q};
    // For the play queue, place 1, the search starts at 2 and so looks at the library alone; for
    // the library it starts at 3 and finds null.
    for (int place = 0; place < 3; ++place)
        if (order[place] == queue) return first_with_songs(place + 1) != nullptr;
    return false;
}

LiravaQueue* LiravaPlaybackControl::first_with_songs(int from) const {
    // With d_play_queue_only the library's place is null and is skipped like a queue that does not
    // exist.
    LiravaQueue* order[] = {d_app.d_once_q, d_app.d_play_q,
                            d_app.d_play_queue_only ? nullptr : d_app.d_root_q};
    for (int place = from; place < 3; ++place)
        if (order[place] && order[place]->get_num_nodes() > 0) return order[place];
    return nullptr;
}
