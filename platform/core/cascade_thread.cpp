/*
 * Runs ThreadProc on one thread at a time, with an atomic flag that tells a live run from an ended
 * one still to be joined.
 */
#include "platform/core/cascade_thread.h"

#include <cstdio>
#include <system_error>

#include "diag/log.h"

CascadeThread::~CascadeThread() {
    WaitUntilFinished();
}

bool CascadeThread::Start(bool) {
    if (d_running.load()) return false;
    // Assigning over a joinable std::thread would terminate the program.
    WaitUntilFinished();  // a previous run that has ended
    // Set before the thread exists; otherwise a quick ThreadProc could clear it first and leave it
    // stuck at true.
    d_running.store(true);
    try {
        d_thread = std::thread([this] {
            ThreadProc();
            d_running.store(false);
        });
    } catch (const std::system_error& e) {
        d_running.store(false);
        LIRAVA_LOG(core_domain, LOG_ALWAYS, "CascadeThread: cannot create thread: %s\n", e.what());
        return false;
    }
    return true;
}

void CascadeThread::WaitUntilFinished() {
    // A thread cannot join itself, so a call from ThreadProc returns at once.
    if (d_thread.joinable() && d_thread.get_id() != std::this_thread::get_id()) d_thread.join();
}
