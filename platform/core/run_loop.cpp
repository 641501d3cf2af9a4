/*
 * Runs posted tasks and periodic timers one at a time on the thread inside Run. Post and Quit
 * change the shared state under d_mutex and then wake the loop, through the condition variable
 * and, when one is installed, the event source. Each pass prefers a queued task, then one due
 * timer, and sleeps only when neither is there. The timers have no lock, so they belong to the
 * loop's thread.
 */
#include "platform/core/run_loop.h"

#include <algorithm>
#include <cstdint>

void RunLoop::Post(Task task) {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        if (d_quit) return;
        d_tasks.push_back(std::move(task));
        if (d_source) d_source->Wake();
    }
    d_wake.notify_one();
}

uint64_t RunLoop::AddTimer(unsigned long interval_ms, Task callback) {
    if (interval_ms == 0) interval_ms = 1;
    uint64_t id = d_next_timer_id++;
    d_timers[id] = Timer{interval_ms, Clock::now() + std::chrono::milliseconds(interval_ms),
                         std::move(callback)};
    return id;
}

void RunLoop::CancelTimer(uint64_t id) {
    d_timers.erase(id);
}

bool RunLoop::RunDueTimer() {
    auto now = Clock::now();
    for (auto& [id, timer] : d_timers) {
        if (timer.due > now) continue;
        // The next due time is set before the callback, which may erase this timer, and counts
        // from now, so missed ticks are not made up.
        timer.due = now + std::chrono::milliseconds(timer.interval_ms);
        Task callback = timer.callback;  // the callback may cancel its own timer
        callback();
        // The callback may have changed d_timers, so the iteration must not go on; returning also
        // lets waiting tasks run before the next timer.
        return true;
    }
    return false;
}

void RunLoop::SetEventSource(RunLoopEventSource* source) {
    std::lock_guard<std::mutex> guard(d_mutex);
    d_source = source;
}

int RunLoop::MillisecondsToNextTimer() const {
    if (d_timers.empty()) return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& entry : d_timers) next = std::min(next, entry.second.due);
    // Rounding down would turn a remaining 0.4 ms into 0 and make the loop spin until the timer is
    // due.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    if (wait < 0) return 0;
    return wait > INT32_MAX ? INT32_MAX : static_cast<int>(wait);
}

void RunLoop::Run() {
    std::unique_lock<std::mutex> lock(d_mutex);
    while (!d_quit) {
        if (!d_tasks.empty()) {
            Task task = std::move(d_tasks.front());
            d_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        lock.unlock();
        bool ran_timer = RunDueTimer();
        lock.lock();
        // The lock was open while timers were checked, so a post or quit in that gap must be
        // noticed before sleeping.
        if (ran_timer || d_quit || !d_tasks.empty()) continue;
        if (d_source) {
            // Posting and quitting wake the source, under d_mutex, so nothing
            // posted from here on is slept through.
            RunLoopEventSource* source = d_source;
            int timeout_ms = MillisecondsToNextTimer();
            lock.unlock();
            source->WaitAndDispatch(timeout_ms);
            lock.lock();
        } else if (d_timers.empty()) {
            d_wake.wait(lock);
        } else {
            Clock::time_point next = Clock::time_point::max();
            for (const auto& entry : d_timers) next = std::min(next, entry.second.due);
            d_wake.wait_until(lock, next);
        }
    }
    d_tasks.clear();
}

void RunLoop::Quit() {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        d_quit = true;
        if (d_source) d_source->Wake();
    }
    d_wake.notify_all();
}

bool RunLoop::IsQuitting() const {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_quit;
}
