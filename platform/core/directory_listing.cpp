/*
 * Reads directories into name lists, either by path or through a descriptor kept open, and holds
 * the path helpers that go with such walks. Both ways of listing end in read_names, which takes
 * over the DIR stream and closes it.
 */
#include "platform/core/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// Reads the names of `listing` into `entries` and closes it.
void read_names(DIR* listing, std::vector<DirectoryEntry>* entries) {
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        // The name is copied into the entry here, since the next readdir may overwrite the dirent.
        entries->push_back({name, entry->d_type});
    }
    closedir(listing);
}

}  // namespace

bool read_directory_listing(const char* directory, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    DIR* listing = opendir(directory);
    if (!listing) return false;
    read_names(listing, entries);
    return true;
}

OpenDirectory::OpenDirectory(const char* path)
    : d_fd(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OpenDirectory::~OpenDirectory() {
    if (d_fd >= 0) close(d_fd);
}

bool OpenDirectory::list(std::vector<DirectoryEntry>* entries) const {
    entries->clear();
    if (d_fd < 0) return false;
    // The listing reads through a descriptor of its own, which it closes.
    int own = fcntl(d_fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    DIR* listing = fdopendir(own);
    if (!listing) {
        // A failed fdopendir leaves the descriptor with the caller; after a success closedir
        // closes it.
        close(own);
        return false;
    }
    rewinddir(listing);  // the copy shares its position with the original
    read_names(listing, entries);
    return true;
}

bool OpenDirectory::stat_entry(const char* name, struct stat* info) const {
    return d_fd >= 0 && fstatat(d_fd, name, info, 0) == 0;
}

std::string join_directory_path(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string without_final_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool path_is_within(std::string_view path, std::string_view dir) {
    // compare clips the range to the length of path, so a path shorter than dir is simply unequal.
    if (path.compare(0, dir.size(), dir) != 0) return false;
    // The match must end at a component boundary: "/music2/a" starts with "/music", but the next
    // byte is '2', so it is not within.
    return path.size() == dir.size() || path[dir.size()] == '/' ||
           (!dir.empty() && dir.back() == '/');
}
