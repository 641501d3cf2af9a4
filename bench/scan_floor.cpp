// The floor for a library scan: the least any scanner must do. Walks a tree
// the way the scanner does (stat on every entry, hidden directories left out,
// each directory once) and, for every regular file, opens it and reads its
// first 4 KiB (where an ID3v2 tag lives) and its last 128 bytes (an ID3v1
// tag). Prints the number of files and bytes read. With --stat-only it opens
// nothing: the floor of a rescan, which finds every file in the database.
//
// Usage: scan_floor [--stat-only] DIRECTORY

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr size_t HEAD_BYTES = 4096;
constexpr size_t TAIL_BYTES = 128;

struct Totals {
    bool stat_only = false;
    unsigned long files = 0;
    unsigned long long bytes = 0;
};

void read_ends(const std::string& path, off_t size, Totals& totals) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    char buffer[HEAD_BYTES];
    ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got > 0) totals.bytes += static_cast<unsigned long long>(got);
    if (size > static_cast<off_t>(TAIL_BYTES)) {
        got = pread(fd, buffer, TAIL_BYTES, size - static_cast<off_t>(TAIL_BYTES));
        if (got > 0) totals.bytes += static_cast<unsigned long long>(got);
    }
    close(fd);
    ++totals.files;
}

void walk(const std::string& dir, std::set<std::pair<dev_t, ino_t>>& walked, Totals& totals) {
    DIR* listing = opendir(dir.c_str());
    if (!listing) return;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        std::string path = dir + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISREG(info.st_mode)) {
            if (totals.stat_only) {
                ++totals.files;
            } else {
                read_ends(path, info.st_size, totals);
            }
        } else if (S_ISDIR(info.st_mode) && name[0] != '.' &&
                   walked.insert({info.st_dev, info.st_ino}).second) {
            walk(path, walked, totals);
        }
    }
    closedir(listing);
}

}  // namespace

int main(int argc, char** argv) {
    Totals totals;
    totals.stat_only = argc == 3 && std::string(argv[1]) == "--stat-only";
    if (argc != 2 && !totals.stat_only) {
        fprintf(stderr, "usage: %s [--stat-only] DIRECTORY\n", argv[0]);
        return 2;
    }
    std::set<std::pair<dev_t, ino_t>> walked;
    walk(argv[argc - 1], walked, totals);
    printf("%lu files, %llu bytes read\n", totals.files, totals.bytes);
    return 0;
}
