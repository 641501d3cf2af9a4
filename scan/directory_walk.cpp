// The directory walk: every regular file with a known extension is added,
// every playlist imported, every visible subdirectory walked. stat follows symbolic links, so a
// directory is recognised by its (device, inode) and walked only once: a link
// back to a parent cannot make the walk go round for ever.

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/directory_listing.h"
#include "scan/scan.h"

void LiravaScan::start_scan(char* dir) {
    struct stat info;
    if (!dir || stat(dir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        LIRAVA_LOG(scan_domain, LOG_ALWAYS, "Can't open directory %s\n", dir ? dir : "(null)");
        return;
    }
    if (!d_walked.insert({info.st_dev, info.st_ino}).second) {
        LIRAVA_LOG(scan_domain, 4, "Skipping %s - already walked.\n", dir);
        return;
    }
    walk_directory(dir, 0);
}

void LiravaScan::walk_directory(char* dir, int depth) {
    // The whole listing first: the cover-art files are looked for among its
    // names rather than by a stat of each candidate.
    std::vector<DirectoryEntry> listing;
    if (!read_directory_listing(dir, &listing)) {
        LIRAVA_LOG(scan_domain, LOG_ALWAYS, "Can't open directory %s\n", dir);
        return;
    }
    size_t dir_length = strlen(dir);
    const char* separator = dir_length > 0 && dir[dir_length - 1] == '/' ? "" : "/";
    std::string path;
    std::optional<LiravaCoverArt::Probe> art;  // looked for when the first song is added

    for (DirectoryEntry& entry : listing) {
        if (d_host->scan_aborted()) return;
        char* name = entry.name.data();
        if (dir_length + strlen(separator) + entry.name.size() >=
            static_cast<size_t>(SCAN_PATH_BUFFER))
            continue;
        path.assign(dir).append(separator).append(entry.name);

        // A regular file as readdir names it needs no stat: the reader's open
        // checks it again. Anything else (a directory, whose identity the
        // walk keeps, a link, an unknown type) is asked.
        bool regular = entry.type == DT_REG;
        struct stat info {};
        if (!regular) {
            if (stat(path.c_str(), &info) != 0) continue;  // vanished, or a dangling link
            regular = S_ISREG(info.st_mode);
        }

        if (regular) {
            const char* dot = strrchr(name, '.');
            if (!dot) {
                LIRAVA_LOG(scan_domain, 4, "Skipping file %s - unknown type.\n", name);
                continue;
            }
            const char* extension = dot + 1;
            if (strcasecmp(extension, "m3u") == 0) {
                add_m3u(dir, name, path.data());
                continue;
            }
            if (strcasecmp(extension, "pls") == 0) {
                add_pls(dir, name, path.data());
                continue;
            }
            if (_file_types* type = d_host->file_types().get_extension_info(extension)) {
                if (!art) art = LiravaCoverArt::probe(dir, listing);
                add_file(path.data(), type, *art);
            }
        } else if (S_ISDIR(info.st_mode) && name[0] != '.') {
            if (depth + 1 > SCAN_MAX_DEPTH) {
                LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                           "Skipping directory %s - nested deeper than %d levels.\n", path.c_str(),
                           SCAN_MAX_DEPTH);
                continue;
            }
            if (!d_walked.insert({info.st_dev, info.st_ino}).second) {
                LIRAVA_LOG(scan_domain, 4, "Skipping %s - already walked.\n", path.c_str());
                continue;
            }
            walk_directory(path.data(), depth + 1);
        }
    }
}
