#pragma once
// Which processes still use a directory. Every process that writes files into
// the directory holds a lock on it for as long as it runs; the kernel drops
// the lock when the process ends, however it ends. A process that finds no
// other holder therefore knows that whatever writers left behind there
// belongs to nobody alive.
//
// A lock tells this better than a process id in a file name: ids are reused
// (after a restart the box gives the player the same small id again, so a
// crashed writer would look alive), and a lock needs no guess about whether a
// living process with that id is the writer at all.

#include <string>

class CascadeDirectoryLock {
  public:
    // Locks `dir` (a flock on the directory itself, so no file is added):
    // exclusively when no other process holds it, else shared, waiting while
    // another process holds it exclusively. A directory that cannot be opened
    // or locked leaves the object unlocked and not alone.
    explicit CascadeDirectoryLock(const std::string& dir);
    // Releases the lock.
    ~CascadeDirectoryLock();
    CascadeDirectoryLock(const CascadeDirectoryLock&) = delete;
    CascadeDirectoryLock& operator=(const CascadeDirectoryLock&) = delete;

    // True while this process holds the lock exclusively: no other holder runs.
    bool Alone() const { return d_alone; }
    // Turns an exclusive lock into a shared one, so that other processes can
    // start; the lock is held on.
    void Share();

  private:
    int d_fd = -1;
    bool d_alone = false;
};
