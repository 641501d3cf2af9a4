#include "app/slow_work.h"

#include <mutex>
#include <utility>

LiravaSlowWork::~LiravaSlowWork() {
    finish();
}

void LiravaSlowWork::finish() {
    std::thread thread;
    {
        CascadeLock guard(d_mutex);
        d_ending = true;
        d_tasks.clear();
        thread = std::move(d_thread);
    }
    d_posted.notify_all();
    if (thread.joinable()) thread.join();
}

void LiravaSlowWork::post(std::function<void()> task) {
    {
        CascadeLock guard(d_mutex);
        if (d_ending) return;
        d_tasks.push_back(std::move(task));
        if (!d_thread.joinable()) d_thread = std::thread([this] { run(); });
    }
    d_posted.notify_one();
}

// The analysis cannot follow a lock held by std::unique_lock across the
// condition's wait; the queue is touched only with d_mutex held.
void LiravaSlowWork::run() NO_THREAD_SAFETY_ANALYSIS {
    std::unique_lock<CascadeMutex> lock(d_mutex);
    for (;;) {
        while (!d_ending && d_tasks.empty()) d_posted.wait(lock);
        if (d_ending) return;
        std::function<void()> task = std::move(d_tasks.front());
        d_tasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}
