#pragma once
// Plain (non-recursive) exclusion between threads. Also meets the standard
// BasicLockable requirements, so std::condition_variable_any accepts it; code
// holds it through CascadeLock, which the thread-safety analysis follows.

#include <mutex>

#include "platform/core/thread_annotations.h"

class CAPABILITY("mutex") CascadeMutex {
  public:
    CascadeMutex() = default;
    CascadeMutex(const CascadeMutex&) = delete;
    CascadeMutex& operator=(const CascadeMutex&) = delete;

    // Blocks until the calling thread holds the mutex; never taken twice by one thread.
    void Lock() ACQUIRE() { d_mutex.lock(); }
    void Unlock() RELEASE() { d_mutex.unlock(); }

    void lock() ACQUIRE() { d_mutex.lock(); }
    void unlock() RELEASE() { d_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return d_mutex.try_lock(); }

  private:
    std::mutex d_mutex;
};

// Holds `mutex` from construction to destruction.
class SCOPED_CAPABILITY CascadeLock {
  public:
    explicit CascadeLock(CascadeMutex& mutex) ACQUIRE(mutex) : d_mutex(mutex) { d_mutex.Lock(); }
    ~CascadeLock() RELEASE() { d_mutex.Unlock(); }
    CascadeLock(const CascadeLock&) = delete;
    CascadeLock& operator=(const CascadeLock&) = delete;

  private:
    CascadeMutex& d_mutex;
};

// Holds two mutexes from construction to destruction, taken together in an
// order that cannot deadlock against another thread taking the same two.
class SCOPED_CAPABILITY CascadeLockBoth {
  public:
    CascadeLockBoth(CascadeMutex& first, CascadeMutex& second) ACQUIRE(first, second)
        : d_first(first), d_second(second) {
        std::lock(d_first, d_second);
    }
    ~CascadeLockBoth() RELEASE() {
        d_second.Unlock();
        d_first.Unlock();
    }
    CascadeLockBoth(const CascadeLockBoth&) = delete;
    CascadeLockBoth& operator=(const CascadeLockBoth&) = delete;

  private:
    CascadeMutex& d_first;
    CascadeMutex& d_second;
};

// Holds three mutexes from construction to destruction, taken together as
// CascadeLockBoth takes two.
class SCOPED_CAPABILITY CascadeLockThree {
  public:
    CascadeLockThree(CascadeMutex& first, CascadeMutex& second, CascadeMutex& third)
        ACQUIRE(first, second, third)
        : d_first(first), d_second(second), d_third(third) {
        std::lock(d_first, d_second, d_third);
    }
    ~CascadeLockThree() RELEASE() {
        d_third.Unlock();
        d_second.Unlock();
        d_first.Unlock();
    }
    CascadeLockThree(const CascadeLockThree&) = delete;
    CascadeLockThree& operator=(const CascadeLockThree&) = delete;

  private:
    CascadeMutex& d_first;
    CascadeMutex& d_second;
    CascadeMutex& d_third;
};
