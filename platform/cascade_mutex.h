#pragma once
// Plain (non-recursive) exclusion between threads. Also meets the standard
// BasicLockable requirements, so std::lock_guard and
// std::condition_variable_any accept it.

#include <mutex>

class CascadeMutex {
public:
    CascadeMutex() = default;
    CascadeMutex(const CascadeMutex&) = delete;
    CascadeMutex& operator=(const CascadeMutex&) = delete;

    // Blocks until the calling thread holds the mutex; never taken twice by one thread.
    void Lock() { d_mutex.lock(); }
    void Unlock() { d_mutex.unlock(); }

    void lock() { d_mutex.lock(); }
    void unlock() { d_mutex.unlock(); }
    bool try_lock() { return d_mutex.try_lock(); }

private:
    std::mutex d_mutex;
};
