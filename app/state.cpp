#include <chrono>
#include <mutex>

#include "app/lirava.h"
#include "diag/log.h"

unsigned long LiravaApp::state() {
    CascadeLock guard(d_state_mutex);
    return d_state;
}

bool LiravaApp::is_state(unsigned long bits) {
    CascadeLock guard(d_state_mutex);
    return (d_state & bits) != 0;
}

unsigned long LiravaApp::set_state(unsigned long bits) {
    unsigned long word;
    {
        CascadeLock guard(d_state_mutex);
        if (bits & STATE_PLAYER_MASK) d_state &= ~STATE_PLAYER_MASK;
        d_state |= bits;
        word = d_state;
    }
    d_state_changed.notify_all();
    if (bits & STATE_SCAN_ABORT) interrupt_watched_streams();
    if (!(word & STATE_EXIT)) request_redraw();
    return word;
}

unsigned long LiravaApp::clear_state(unsigned long bits) {
    unsigned long word;
    {
        CascadeLock guard(d_state_mutex);
        d_state &= ~bits;
        word = d_state;
    }
    d_state_changed.notify_all();
    return word;
}

// The analysis cannot follow a lock held by std::unique_lock across the
// condition's wait; the word is read only with d_state_mutex held.
unsigned long LiravaApp::wait_state(const std::function<bool(unsigned long)>& until,
                                    long timeout_ms) NO_THREAD_SAFETY_ANALYSIS {
    std::unique_lock<CascadeMutex> lock(d_state_mutex);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!until(d_state)) {
        if (timeout_ms < 0) {
            d_state_changed.wait(lock);
        } else if (d_state_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            break;
        }
    }
    return d_state;
}

void LiravaApp::wake_state_waiters() {
    // Taking the lock orders this wake after a waiter's last look at its
    // condition, so the wake cannot fall between that look and its wait.
    { CascadeLock guard(d_state_mutex); }
    d_state_changed.notify_all();
}

bool LiravaApp::scan_aborted() {
    return is_state(STATE_SCAN_ABORT);
}

void LiravaApp::scan_started() {
    set_state(STATE_SCANNING);
}

void LiravaApp::scan_finished() {
    clear_state(STATE_SCANNING);
    bool rescan = false;
    {
        CascadeLock guard(d_rescan_mutex);
        d_scan_active = false;
        // Cleared by empty_and_rescan when it runs, so the rescan stays due
        // meanwhile.
        rescan = d_rescan_pending;
    }
    if (rescan) Post([this] { empty_and_rescan(); });
}

void LiravaApp::watch_for_abort(CascadeStream* stream) {
    CascadeLock guard(d_abort_mutex);
    d_abort_streams.push_back(stream);
    // set_state sets the bit before it takes d_abort_mutex: either it sees
    // this stream or this sees the bit.
    if (is_state(STATE_SCAN_ABORT)) stream->Interrupt();
}

void LiravaApp::unwatch_for_abort(CascadeStream* stream) {
    CascadeLock guard(d_abort_mutex);
    std::erase(d_abort_streams, stream);
}

void LiravaApp::interrupt_watched_streams() {
    CascadeLock guard(d_abort_mutex);
    for (CascadeStream* stream : d_abort_streams) stream->Interrupt();
}

bool LiravaApp::queue_ended(LiravaQueue* queue) {
    // Appended songs play before the play queue and the library; once they
    // are over, those go on.
    if (queue == d_once_q && d_playback.has_songs_after(queue)) return true;
    if (d_background || d_exit_when_done) {
        LIRAVA_LOG(app_domain, 5, "Reached end of queue, exiting...\n");
        Terminate(0);
        return false;
    }
    d_playback.stop();
    return true;
}

void LiravaApp::playing_entry_deleted(LiravaQueue* queue) {
    d_playback.stop();
}

void LiravaApp::request_redraw() {
    if (d_screen) d_screen->request_redraw();
}
