#include "platform/core/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

// flock, tried again when a signal interrupts it.
int lock_file(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

CascadeDirectoryLock::CascadeDirectoryLock(const std::string& dir) {
    d_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d_fd < 0) return;
    if (lock_file(d_fd, LOCK_EX | LOCK_NB) == 0) {
        d_alone = true;
        return;
    }
    // Another process holds it: shared with the others, once an exclusive
    // holder (a process starting up) has shared its own.
    if (lock_file(d_fd, LOCK_SH) != 0) {
        close(d_fd);
        d_fd = -1;
    }
}

CascadeDirectoryLock::~CascadeDirectoryLock() {
    if (d_fd >= 0) close(d_fd);
}

void CascadeDirectoryLock::Share() {
    if (!d_alone) return;
    d_alone = false;
    lock_file(d_fd, LOCK_SH);
}
