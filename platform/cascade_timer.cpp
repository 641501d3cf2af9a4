/*
 * Ties a timer object to the application's run loop. The registered callback holds a bare `this`,
 * so KillTimer must run before the object goes.
 */
#include "platform/cascade_timer.h"

#include "platform/cascade_app.h"

void CascadeTimer::SetTimer(unsigned long interval_ms) {
    KillTimer();
    CascadeApp* app = CascadeApp::GetApp();
    if (!app) return;
    d_timer_id = app->GetRunLoop().AddTimer(interval_ms, [this] { OnTimer(); });
}

void CascadeTimer::KillTimer() {
    if (d_timer_id == 0) return;
    if (CascadeApp* app = CascadeApp::GetApp()) app->GetRunLoop().CancelTimer(d_timer_id);
    d_timer_id = 0;
}
