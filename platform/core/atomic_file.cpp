#include "platform/core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"

namespace {

// A temporary file's name: the file's own, this marker and mkostemp's six
// random letters and digits.
constexpr const char* TEMPORARY_SUFFIX = ".tmp.XXXXXX";
constexpr const char* TEMPORARY_MARKER = ".tmp.";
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

bool is_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when `random` is six letters and digits as mkostemp makes them; with
// `mixed`, only when one of them is a digit or a capital, which tells an older
// version's temporary file (`base` + "." + random) from a user's own
// ".backup".
bool is_random_part(const char* random, bool mixed) {
    if (strlen(random) != TEMPORARY_RANDOM_LETTERS) return false;
    bool seen_mixed = false;
    for (const char* c = random; *c; ++c) {
        if (!is_letter_or_digit(*c)) return false;
        if (!(*c >= 'a' && *c <= 'z')) seen_mixed = true;
    }
    return seen_mixed || !mixed;
}

// True when `name` is a temporary file of `base`: this version's
// (base.tmp.XXXXXX) or an older one's (base.XXXXXX).
bool is_temporary_name(const char* name, const std::string& base) {
    if (strncmp(name, base.c_str(), base.size()) != 0) return false;
    const char* rest = name + base.size();
    size_t marker = strlen(TEMPORARY_MARKER);
    if (strncmp(rest, TEMPORARY_MARKER, marker) == 0 && is_random_part(rest + marker, false))
        return true;
    return rest[0] == '.' && is_random_part(rest + 1, true);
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
            LIRAVA_LOG(core_domain, 2, "Removed %s, left behind by an interrupted write\n",
                       name.c_str());
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}
