#include "app/lirava.h"

unsigned long LiravaApp::state() {
    CascadeLock guard(d_state_mutex);
    return d_state;
}

bool LiravaApp::is_state(unsigned long bits) {
    CascadeLock guard(d_state_mutex);
    return (d_state & bits) != 0;
}

unsigned long LiravaApp::set_state(unsigned long bits) {
    CascadeLock guard(d_state_mutex);
    if (bits & STATE_PLAYER_MASK) d_state &= ~STATE_PLAYER_MASK;
    d_state |= bits;
    return d_state;
}

unsigned long LiravaApp::clear_state(unsigned long bits) {
    CascadeLock guard(d_state_mutex);
    d_state &= ~bits;
    return d_state;
}

bool LiravaApp::scan_aborted() {
    return is_state(STATE_SCAN_ABORT);
}

void LiravaApp::scan_started() {
    set_state(STATE_SCANNING);
}

void LiravaApp::scan_finished() {
    clear_state(STATE_SCANNING);
}

bool LiravaApp::queue_ended(LiravaQueue* queue) {
    if (d_background) {
        LIRAVA_LOG(5, "Reached end of queue, exiting...\n");
        Terminate(0);
        return false;
    }
    set_state(STATE_STOP);
    return true;
}

void LiravaApp::playing_entry_deleted(LiravaQueue* queue) {
    set_state(STATE_STOP);
}
