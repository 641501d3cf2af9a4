#include "app/lirava.h"

unsigned long LiravaApp::state() {
    std::lock_guard<CascadeMutex> guard(d_state_mutex);
    return d_state;
}

bool LiravaApp::is_state(unsigned long bits) {
    std::lock_guard<CascadeMutex> guard(d_state_mutex);
    return (d_state & bits) != 0;
}

unsigned long LiravaApp::set_state(unsigned long bits) {
    std::lock_guard<CascadeMutex> guard(d_state_mutex);
    if (bits & STATE_PLAYER_MASK) d_state &= ~STATE_PLAYER_MASK;
    d_state |= bits;
    return d_state;
}

unsigned long LiravaApp::clear_state(unsigned long bits) {
    std::lock_guard<CascadeMutex> guard(d_state_mutex);
    d_state &= ~bits;
    return d_state;
}
