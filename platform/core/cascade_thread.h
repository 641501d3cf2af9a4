#pragma once
// A thread per object: Start runs ThreadProc on a new thread; WaitUntilFinished
// joins it. A finished thread may be started again (a rescan reuses its object).

#include <atomic>
#include <thread>

class CascadeThread {
  public:
    CascadeThread() = default;
    CascadeThread(const CascadeThread&) = delete;
    CascadeThread& operator=(const CascadeThread&) = delete;
    // Joins a thread still running: the derived part is gone by then, so
    // owners call WaitUntilFinished before deleting.
    virtual ~CascadeThread();

    // Starts ThreadProc on a new thread. `detached` is accepted for the
    // framework's signature; threads are always joinable here. Returns false
    // when the thread is already running or cannot be created.
    bool Start(bool detached = false);
    // Blocks until ThreadProc has returned; returns at once when not started.
    void WaitUntilFinished();
    // True from Start until ThreadProc has returned.
    bool IsRunning() const { return d_running.load(); }

  protected:
    virtual void ThreadProc() = 0;

  private:
    std::thread d_thread;
    std::atomic<bool> d_running{false};
};
