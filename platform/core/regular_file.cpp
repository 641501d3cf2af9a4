#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Closes `fd` and returns -1 with errno set to `error`.
int fail(int fd, int error) {
    close(fd);
    errno = error;
    return -1;
}

}  // namespace

int open_regular_file(const char* path, uint64_t* length) {
    if (!path || !length) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK makes opening a FIFO return at once; O_NOCTTY keeps a
    // terminal from becoming ours.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(fd, errno);
    if (!S_ISREG(st.st_mode)) return fail(fd, EINVAL);
    // Of the flags F_SETFL can change, the open set O_NONBLOCK alone: setting
    // none clears it without asking for the others first.
    if (fcntl(fd, F_SETFL, 0) != 0) return fail(fd, errno);
    *length = static_cast<uint64_t>(st.st_size);
    return fd;
}
