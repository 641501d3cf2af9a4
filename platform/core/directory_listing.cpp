#include "platform/core/directory_listing.h"

#include <dirent.h>

#include <cstring>

bool read_directory_listing(const char* directory, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    DIR* listing = opendir(directory);
    if (!listing) return false;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        entries->push_back({name, entry->d_type});
    }
    closedir(listing);
    return true;
}

std::string join_directory_path(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool path_is_within(std::string_view path, std::string_view dir) {
    if (path.compare(0, dir.size(), dir) != 0) return false;
    return path.size() == dir.size() || path[dir.size()] == '/' ||
           (!dir.empty() && dir.back() == '/');
}
