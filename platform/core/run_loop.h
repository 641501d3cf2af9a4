#pragma once
// The framework thread's event loop: work posted from any thread, and timers,
// run one at a time on the thread that called Run. An idle loop sleeps on a
// condition variable until the next timer is due or something is posted, or,
// while an event source is installed (the desktop window), in the source's
// own wait, which posting and quitting interrupt.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

// Events from outside the process (a desktop window's keys and exposures)
// that the loop waits for besides its own work.
class RunLoopEventSource {
  public:
    virtual ~RunLoopEventSource() = default;
    // Waits at most `timeout_ms` milliseconds (forever when negative) until an
    // event arrives or Wake is called, then handles every event that came.
    // Called on the loop's thread, without the loop's lock.
    virtual void WaitAndDispatch(int timeout_ms) = 0;
    // Makes a wait in progress, or the next one, return soon; any thread.
    // Called with the loop's lock held, so it must take no lock of ours.
    virtual void Wake() = 0;
};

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

    // Installs `source` (null removes it) as what an idle loop waits in.
    // Only from the loop's thread, and never from inside the source's own
    // WaitAndDispatch when removing it (post the removal instead); the
    // source must outlive its installation.
    void SetEventSource(RunLoopEventSource* source);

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
    // Milliseconds until the next timer is due (rounded up), -1 without timers.
    int MillisecondsToNextTimer() const;

    mutable std::mutex d_mutex;
    std::condition_variable d_wake;
    std::deque<Task> d_tasks;
    bool d_quit = false;
    std::map<uint64_t, Timer> d_timers;  // touched on the loop's thread only
    uint64_t d_next_timer_id = 1;
    RunLoopEventSource* d_source = nullptr;  // written under d_mutex on the loop's thread
};
