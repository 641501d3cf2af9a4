/*
 * Takes a snapshot of the matching names in the constructor and closes the directory; GetEntry
 * then only indexes that list, so later changes on disk do not show.
 */
#include "platform/core/cascade_dir_scanner.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

CascadeDirScanner::CascadeDirScanner(const char* directory, const char* name_prefix) {
    if (!directory) return;
    // An empty prefix has length 0, for which strncmp matches every name.
    if (!name_prefix) name_prefix = "";
    DIR* dir = opendir(directory);
    if (!dir) return;
    size_t prefix_length = strlen(name_prefix);
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (strncmp(name, name_prefix, prefix_length) != 0) continue;
        d_entries.emplace_back(name);
    }
    closedir(dir);
    // readdir returns names in no set order.
    std::sort(d_entries.begin(), d_entries.end(),
              [](const CascadeString& a, const CascadeString& b) { return a.str() < b.str(); });
}

CascadeString CascadeDirScanner::GetEntry(int index) const {
    if (index < 0 || index >= GetNumEntries()) return CascadeString();
    return d_entries[static_cast<size_t>(index)];
}
