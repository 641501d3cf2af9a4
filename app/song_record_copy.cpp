// Copies of song records for the threads that only read them.

#include "app/lirava.h"

_obj_info LiravaApp::copy_song_record(const _obj_info& record) {
    // Which queue's lock a writer holds depends on where the record was
    // filed and on the queue the player takes its song from, which changes
    // from one song to the next: holding all three covers every writer.
    if (!d_root_q || !d_play_q || !d_once_q) return record;
    CascadeLockThree guard(d_root_q->d_mutex, d_play_q->d_mutex, d_once_q->d_mutex);
    return record;
}
