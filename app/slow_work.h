#pragma once
// One thread for the work the framework thread must not wait for: fetching
// a playlist or an address a control command appends. Tasks run one at a
// time, in the order posted, so appended songs keep their order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "platform/core/cascade_mutex.h"

class LiravaSlowWork {
  public:
    LiravaSlowWork() = default;
    // Calls finish.
    ~LiravaSlowWork();
    LiravaSlowWork(const LiravaSlowWork&) = delete;
    LiravaSlowWork& operator=(const LiravaSlowWork&) = delete;

    // Runs `task` on the work thread (started at the first post); any thread.
    // Nothing after finish.
    void post(std::function<void()> task) EXCLUDES(d_mutex);
    // Lets the task running end (whoever owns what it waits on interrupts it
    // first), drops those not started, and joins the thread. Any thread but
    // the work thread; again later, nothing.
    void finish() EXCLUDES(d_mutex);

  private:
    // The thread's loop: takes tasks until the owner ends it.
    void run() EXCLUDES(d_mutex);

    CascadeMutex d_mutex;
    std::condition_variable_any d_posted;
    std::deque<std::function<void()>> d_tasks GUARDED_BY(d_mutex);
    bool d_ending GUARDED_BY(d_mutex) = false;
    std::thread d_thread GUARDED_BY(d_mutex);
};
