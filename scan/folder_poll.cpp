// Looking at the music folders' modification times, where they cannot be
// watched.

#include "scan/folder_poll.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/core/directory_listing.h"

namespace {

// Finds changed folders by comparing each stored modification time with a fresh stat.
// remember_tree fills a map by path and a set of (device, inode) pairs, which stops links from
// looping or adding a folder twice. changed_dirs updates the times and drops vanished trees
// through forget_tree, which must keep map and set in step.
bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void FolderPoll::remember_tree(const std::string& dir, int max_depth) {
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
    if (d_times.count(dir) || !d_identities.insert(identity).second) return;
    d_times.emplace(dir, Seen{info.st_mtim, identity});
    if (max_depth <= 0) return;
    std::vector<DirectoryEntry> listing;
    if (!read_directory_listing(dir.c_str(), &listing)) return;
    for (const DirectoryEntry& entry : listing) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        if (entry.type != DT_DIR && entry.type != DT_UNKNOWN && entry.type != DT_LNK) continue;
        remember_tree(join_directory_path(dir, entry.name), max_depth - 1);
    }
}

void FolderPoll::forget_tree(const std::string& dir) {
    auto it = d_times.lower_bound(dir);
    while (it != d_times.end() && it->first.compare(0, dir.size(), dir) == 0) {
        // Siblings can sort in between: "/m/a-b" comes after "/m/a" but before "/m/a/x", so it is
        // skipped rather than ending the loop.
        if (!path_is_within(it->first, dir)) {
            ++it;
            continue;
        }
        // Otherwise the same directory, moved to another path, would be refused by remember_tree.
        d_identities.erase(it->second.identity);
        it = d_times.erase(it);
    }
}

std::vector<std::string> FolderPoll::changed_dirs() {
    std::vector<std::string> changed;
    for (auto& [dir, seen] : d_times) {
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            changed.push_back(dir);
            continue;
        }
        if (same_time(seen.time, info.st_mtim)) continue;
        seen.time = info.st_mtim;
        changed.push_back(dir);
    }
    // A second pass, because forget_tree erases from the map the first loop walks.
    for (const std::string& dir : changed) {
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) forget_tree(dir);
    }
    return changed;
}
