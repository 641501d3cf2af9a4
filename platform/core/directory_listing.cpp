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
