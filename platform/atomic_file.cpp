#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The random part of a temporary file's name, as mkostemp makes it.
constexpr const char* TEMPORARY_SUFFIX = ".XXXXXX";
constexpr size_t TEMPORARY_RANDOM_LETTERS = 6;

// The permissions the new file takes from the one it replaces: its own when
// the owner may read and write it, else 0600 (an unusable mode is not
// inherited, or the new file could not be read back either).
mode_t kept_mode(mode_t old) {
    if ((old & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) return S_IRUSR | S_IWUSR;
    return old & 07777;
}

// The directory part of `path` ("." when there is none).
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// True when `name` is `base` followed by a temporary file's random part.
bool is_temporary_name(const char* name, const std::string& base) {
    size_t length = strlen(name);
    if (length != base.size() + 1 + TEMPORARY_RANDOM_LETTERS) return false;
    if (base.compare(0, base.size(), name, base.size()) != 0 || name[base.size()] != '.')
        return false;
    for (const char* c = name + base.size() + 1; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// Flushes the directory entry of `path` to disk; a file system that cannot do
// so is not an error.
void sync_directory(const std::string& path) {
    int fd = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    d_temporary = path + TEMPORARY_SUFFIX;
    // mkostemp creates the file with O_EXCL and mode 0600.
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
    if (keep_mode && stat(path.c_str(), &old) == 0) fchmod(fd, kept_mode(old.st_mode));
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

int RemoveAbandonedTemporaries(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dir = directory_of(path);
    DIR* listing = opendir(dir.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (struct dirent* entry = readdir(listing)) {
        if (!is_temporary_name(entry->d_name, base)) continue;
        std::string name = dir + "/" + entry->d_name;
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlink(name.c_str()) == 0) {
            printf("Removed %s, left behind by an interrupted write\n", name.c_str());
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}
