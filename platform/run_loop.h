#pragma once
// The framework thread's event loop: work posted from any thread, and timers,
// run one at a time on the thread that called Run. An idle loop sleeps on a
// condition variable until the next timer is due or something is posted.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

class RunLoop {
  public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // Queues `task` to run on the loop's thread; safe from any thread. Tasks
    // run in the order posted. Tasks posted after Quit are dropped.
    void Post(Task task);

    // Calls `callback` on the loop's thread every `interval_ms` milliseconds
    // (at least 1) until CancelTimer. Returns the timer's id (never 0). Only
    // from the loop's thread, or before Run.
    uint64_t AddTimer(unsigned long interval_ms, Task callback);
    // Stops a timer; unknown ids are ignored. Only from the loop's thread.
    void CancelTimer(uint64_t id);

    // Runs tasks and timers until Quit; returns on the calling thread.
    void Run();
    // Makes Run return after the task in progress; safe from any thread.
    void Quit();
    bool IsQuitting() const;

  private:
    struct Timer {
        unsigned long interval_ms;
        Clock::time_point due;
        Task callback;
    };

    bool RunDueTimer();

    mutable std::mutex d_mutex;
    std::condition_variable d_wake;
    std::deque<Task> d_tasks;
    bool d_quit = false;
    std::map<uint64_t, Timer> d_timers;  // touched on the loop's thread only
    uint64_t d_next_timer_id = 1;
};
