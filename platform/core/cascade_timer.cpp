/*
 * Keeps at most one run-loop timer per object, where id 0 means that none is set.
 */
#include "platform/core/cascade_timer.h"

#include "platform/core/run_loop.h"

void CascadeTimer::SetTimer(unsigned long interval_ms) {
    KillTimer();
    d_timer_id = d_loop.AddTimer(interval_ms, [this] { OnTimer(); });
}

void CascadeTimer::KillTimer() {
    if (d_timer_id == 0) return;
    d_loop.CancelTimer(d_timer_id);
    d_timer_id = 0;
}
