// The directory walk: every regular file with a known extension is added,
// every playlist imported, every visible subdirectory walked. stat follows symbolic links, so a
// directory is recognised by its (device, inode) and walked only once: a link
// back to a parent cannot make the walk go round for ever.

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "diag/debug.h"
#include "scan/scan.h"

namespace {

// Closes the directory when the walk of one level ends, however it ends.
struct DirCloser {
    DIR* dir;
    ~DirCloser() { closedir(dir); }
};

}  // namespace

void LiravaScan::start_scan(char* dir) {
    struct stat info;
    if (!dir || stat(dir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        printf("Can't open directory %s\n", dir ? dir : "(null)");
        return;
    }
    if (!d_walked.insert({info.st_dev, info.st_ino}).second) {
        LIRAVA_LOG(4, "Skipping %s - already walked.\n", dir);
        return;
    }
    walk_directory(dir, 0);
}

void LiravaScan::walk_directory(char* dir, int depth) {
    DIR* listing = opendir(dir);
    if (!listing) {
        printf("Can't open directory %s\n", dir);
        return;
    }
    DirCloser closer{listing};
    size_t dir_length = strlen(dir);
    const char* separator = dir_length > 0 && dir[dir_length - 1] == '/' ? "" : "/";
    std::string path;

    while (dirent* entry = readdir(listing)) {
        if (d_host->scan_aborted()) return;
        const char* name = entry->d_name;
        if (dir_length + strlen(separator) + strlen(name) >= static_cast<size_t>(SCAN_PATH_BUFFER))
            continue;
        path.assign(dir).append(separator).append(name);

        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;  // vanished, or a dangling link

        if (S_ISREG(info.st_mode)) {
            const char* dot = strrchr(name, '.');
            if (!dot) {
                LIRAVA_LOG(4, "Skipping file %s - unknown type.\n", name);
                continue;
            }
            const char* extension = dot + 1;
            if (strcasecmp(extension, "m3u") == 0) {
                add_m3u(dir, entry->d_name, path.data());
                continue;
            }
            if (strcasecmp(extension, "pls") == 0) {
                add_pls(dir, entry->d_name, path.data());
                continue;
            }
            if (_file_types* type = d_host->file_types().get_extension_info(extension))
                add_file(dir, path.data(), type);
        } else if (S_ISDIR(info.st_mode) && name[0] != '.') {
            if (depth + 1 > SCAN_MAX_DEPTH) {
                printf("Skipping directory %s - nested deeper than %d levels.\n", path.c_str(),
                       SCAN_MAX_DEPTH);
                continue;
            }
            if (!d_walked.insert({info.st_dev, info.st_ino}).second) {
                LIRAVA_LOG(4, "Skipping %s - already walked.\n", path.c_str());
                continue;
            }
            walk_directory(path.data(), depth + 1);
        }
    }
}
