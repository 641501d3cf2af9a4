/*
 * Runs posted tasks and repeating timers on the thread that calls Run. Post and Quit take the
 * mutex and wake the loop, so other threads may call them; AddTimer and CancelTimer change the
 * timer map without it and belong on the loop's thread. Queued tasks go before due timers, and
 * Quit drops those still queued.
 */
#include "platform/run_loop.h"

void RunLoop::Post(Task task) {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        if (d_quit) return;
        d_tasks.push_back(std::move(task));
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
        // Counted from now, so missed rounds are not made up: interval 100, due at 1000 but run at
        // 1250, is next due at 1350.
        timer.due = now + std::chrono::milliseconds(timer.interval_ms);
        Task callback = timer.callback;  // the callback may cancel its own timer
        callback();
        // One callback per call, since it may have changed the map being iterated.
        return true;
    }
    return false;
}

void RunLoop::Run() {
    std::unique_lock<std::mutex> lock(d_mutex);
    while (!d_quit) {
        if (!d_tasks.empty()) {
            Task task = std::move(d_tasks.front());
            d_tasks.pop_front();
            // Unlocked so the task can itself call Post or Quit.
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        lock.unlock();
        bool ran_timer = RunDueTimer();
        lock.lock();
        // Looks again at what changed while unlocked, as a notification sent then would not end
        // the wait below.
        if (ran_timer || d_quit || !d_tasks.empty()) continue;
        if (d_timers.empty()) {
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
    }
    d_wake.notify_all();
}

bool RunLoop::IsQuitting() const {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_quit;
}
