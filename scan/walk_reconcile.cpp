// What a start learns from its walk: the songs whose files changed or went
// while the program was not running, and the stamps saved for the next start.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/directory_listing.h"
#include "scan/scan.h"

namespace {

// The records under one directory (or in it alone).
struct RecordsUnder {
    std::string dir;
    bool direct_only;
    std::vector<_obj_info*> found;
};

void collect_under(_obj_info* info, void* user) {
    auto* under = static_cast<RecordsUnder*>(user);
    // A folder ends with its slash, and a name holds none.
    const char* folder = info->path.folder();
    if (!info->path || !(info->flags & SONG_IN_LIBRARY) || !path_is_within(folder, under->dir))
        return;
    if (under->direct_only && strchr(folder + under->dir.size() + 1, '/')) return;
    under->found.push_back(info);
}

// True when nothing is at `path` any more (its folder may be gone too);
// false when it is there, or when it cannot be told (no access, an I/O
// error).
bool file_is_gone(const char* path) {
    struct stat info {};
    return stat(path, &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

std::vector<_obj_info*> LiravaScan::filed_records_under(LiravaQueue* library,
                                                        const std::string& dir, bool direct_only) {
    RecordsUnder under{dir, direct_only, {}};
    library->enumerate_records(collect_under, &under);
    return under.found;
}

void LiravaScan::reconcile_walk(WalkTally& tally, const std::vector<SurveyedRoot>& roots) {
    LiravaQueue* library = d_host->library_queue();
    std::vector<const _obj_info*> unseen;  // held songs the walk may not have found
    for (size_t i = 0; tally.compare && i < roots.size(); ++i) {
        if (!d_paths[i]) continue;
        std::vector<_obj_info*> held =
            filed_records_under(library, without_final_slash(d_paths[i]), false);
        if (roots[i].opened && roots[i].songs > 0) {
            unseen.insert(unseen.end(), held.begin(), held.end());
            continue;
        }
        // A scan path that is missing, or holds no songs at all, is taken for
        // a drive not mounted: its songs stay, with the stamps they had.
        if (roots[i].opened && !held.empty())
            LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                       "%s holds no songs now; its %zu songs in the library are kept (a drive "
                       "not mounted?). Scan Now removes them.\n",
                       d_paths[i], held.size());
        for (const _obj_info* info : held) {
            const uint64_t key = file_stamp_key(info->path);
            if (const FileStamp* stamp = d_stamps.find(key)) tally.found.push_back({key, *stamp});
        }
    }
    d_stamps.assign(std::move(tally.found));
    d_stamps_complete = true;
    if (!tally.compare) return;

    FolderChanges changes;
    changes.files_written.insert(tally.changed.begin(), tally.changed.end());
    // Usually the walk found every song held: then none is looked for.
    if (unseen.size() != tally.held_found) {
        for (const _obj_info* info : unseen) {
            if (d_stamps.find(file_stamp_key(info->path))) continue;  // the walk found it
            if (std::string path = info->path.str(); file_is_gone(path.c_str()))
                changes.files_gone.insert(path);
        }
    }
    if (changes.empty()) return;
    LIRAVA_LOG(scan_domain, 2, "Since the last start: %zu songs changed, %zu gone\n",
               changes.files_written.size(), changes.files_gone.size());
    FolderPoll no_poll;
    apply_folder_changes(changes, nullptr, &no_poll);
}

void LiravaScan::save_library() {
    char* database = d_host->database_path();
    if (!write_database(database, d_host->library_queue())) return;
    if (!d_stamps_complete || !d_stamps.changed()) return;
    const std::string path = std::string(database) + DB_STAMPS_SUFFIX;
    if (!d_stamps.save(path))
        LIRAVA_LOG(scan_domain, LOG_ALWAYS, "Could not write the file stamps %s: %s\n",
                   path.c_str(), strerror(errno));
}
