#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Flushes the directory entry of `path` to disk; a file system that cannot do
// so is not an error.
void sync_directory(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    if (!d_file) return;
    fclose(d_file);
    unlink(d_temporary.c_str());
}

bool AtomicFileWriter::Open(const std::string& path, bool keep_mode) {
    d_path = path;
    d_temporary = path + ".XXXXXX";
    int fd = mkostemp(d_temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    d_file = fdopen(fd, "wb");
    if (!d_file) {
        int error = errno;
        close(fd);
        unlink(d_temporary.c_str());
        errno = error;
        return false;
    }
    struct stat old;
    if (keep_mode && stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!d_file) {
        errno = EBADF;
        return false;
    }
    FILE* file = d_file;
    d_file = nullptr;
    bool written = ferror(file) == 0;
    written = fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    int error = written ? 0 : errno;
    written = fclose(file) == 0 && written;
    if (!error && !written) error = errno;
    if (written && rename(d_temporary.c_str(), d_path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(d_temporary.c_str());
        errno = error ? error : EIO;
        return false;
    }
    sync_directory(d_path);
    return true;
}
