// Watching the music folders after the walk: batches of changes filed into
// the library as they come, and the song database written once the folders
// have been quiet for a while.

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "diag/log.h"
#include "platform/core/directory_listing.h"
#include "scan/scan.h"

namespace {

// How long the folders stay quiet before the song database is written.
constexpr int DATABASE_QUIET_MS = 2000;
// How often the folders are looked at where they cannot be watched.
constexpr int POLL_INTERVAL_MS = 2000;

// The directory part of `path` ("" when it has none).
std::string directory_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The name part of `path`.
std::string name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of `path` after its last dot in the name, or "".
std::string extension_of(const std::string& path) {
    const std::string name = name_of(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool is_playlist(const std::string& extension) {
    return strcasecmp(extension.c_str(), "m3u") == 0 || strcasecmp(extension.c_str(), "pls") == 0;
}

// Milliseconds from `from` to `to` (negative when `to` is earlier).
long ms_between(std::chrono::steady_clock::time_point from,
                std::chrono::steady_clock::time_point to) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// True when `path` lies on a network file system (NFS, SMB/CIFS, a FUSE
// mount such as sshfs, AFS, Ceph, 9P), whose changes made elsewhere raise no
// inotify events here.
bool is_network_mount(const char* path) {
    struct statfs info {};
    if (statfs(path, &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x5346414F:  // AFS
        case 0x00C36400:  // Ceph
        case 0x01021997:  // 9P
            return true;
        default: return false;
    }
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void LiravaScan::stop_watching() {
    CascadeLock guard(d_watch_mutex);
    d_watch_stopped = true;
    if (d_events) d_events->wake();
}

void LiravaScan::watch_folders() {
    FolderEvents events(d_watch_limit);
    {
        CascadeLock guard(d_watch_mutex);
        if (d_watch_stopped || d_host->scan_aborted()) return;
        d_events = &events;
    }
    // Network mounts tell nothing of changes made by other machines: their
    // folders are looked at, as are all of them when they cannot all be
    // watched.
    FolderPoll poll;
    bool watching = events.usable();
    for (int i = 0; i < d_num_paths; ++i) {
        if (!d_paths[i]) continue;
        if (is_network_mount(d_paths[i])) {
            poll.remember_tree(d_paths[i], SCAN_MAX_DEPTH);
            LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                       "Folder watching: %s is a network mount, which sends no events; looking "
                       "at its folders' times every %d s instead\n",
                       d_paths[i], POLL_INTERVAL_MS / 1000);
        } else if (watching) {
            watching = events.watch_tree(d_paths[i], SCAN_MAX_DEPTH);
        }
    }
    if (!watching) {
        LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                   "Folder watching: the folders cannot all be watched (%zu watched when the "
                   "limit was reached); looking at their times every %d s instead\n",
                   events.watch_count(), POLL_INTERVAL_MS / 1000);
        events.forget_tree("/");
        for (int i = 0; i < d_num_paths; ++i) {
            if (d_paths[i]) poll.remember_tree(d_paths[i], SCAN_MAX_DEPTH);
        }
    } else {
        LIRAVA_LOG(scan_domain, 2, "Watching %zu folders for changes\n", events.watch_count());
    }

    auto report_folders = [&] {
        d_watching_by_times = !watching;
        d_folders_watched = static_cast<long>((watching ? events.watch_count() : 0) + poll.size());
    };
    report_folders();
    using Clock = std::chrono::steady_clock;
    auto next_look = Clock::now() + std::chrono::milliseconds(POLL_INTERVAL_MS);
    Clock::time_point last_change;
    bool unsaved = false;  // filed changes the song database does not hold yet
    for (;;) {
        // Wake for the next look at the folders' times, and for the database
        // once the folders have been quiet long enough.
        const auto now = Clock::now();
        long timeout = -1;
        if (poll.size() > 0) timeout = std::max<long>(0, ms_between(now, next_look));
        if (unsaved) {
            const long quiet = std::max<long>(0, ms_between(now, last_change) + DATABASE_QUIET_MS);
            timeout = timeout < 0 ? quiet : std::min(timeout, quiet);
        }
        FolderChanges changes;
        const int got = watching ? events.next_batch(&changes, static_cast<int>(timeout))
                                 : (events.pause(static_cast<int>(timeout)) ? 0 : -1);
        if (got < 0 || d_host->scan_aborted()) break;
        if (poll.size() > 0 && Clock::now() >= next_look) {
            for (const std::string& dir : poll.changed_dirs()) compare_folder(dir, poll, &changes);
            next_look = Clock::now() + std::chrono::milliseconds(POLL_INTERVAL_MS);
        }
        if (!changes.empty()) {
            apply_folder_changes(changes, watching ? &events : nullptr, &poll);
            report_folders();
            unsaved = true;
            last_change = Clock::now();
            continue;
        }
        if (unsaved && Clock::now() >= last_change + std::chrono::milliseconds(DATABASE_QUIET_MS)) {
            if (!d_ignore_db) save_library();
            unsaved = false;
        }
    }
    d_folders_watched = -1;
    {
        CascadeLock guard(d_watch_mutex);
        d_events = nullptr;
    }
    if (unsaved && !d_ignore_db && !d_host->scan_aborted()) {
        save_library();
    }
    LIRAVA_LOG(scan_domain, 2, "Folder watching ended\n");
}

void LiravaScan::apply_folder_changes(const FolderChanges& changes, FolderEvents* events,
                                      FolderPoll* poll) {
    LiravaQueue* library = d_host->library_queue();
    // What left, or changed and is read again, leaves the library first, in
    // one pass over the tree.
    std::unordered_set<const _obj_info*> leaving;
    auto leave = [&](const std::string& path) {
        _obj_info* info = library->find_record(path.c_str());
        if (info && (info->flags & SONG_IN_LIBRARY)) leaving.insert(info);
    };
    for (const std::string& path : changes.files_gone) leave(path);
    for (const std::string& path : changes.files_written) leave(path);
    for (const std::string& dir : changes.dirs_gone) {
        for (_obj_info* info : filed_records_under(library, dir, false)) leaving.insert(info);
        if (events) events->forget_tree(dir);
        poll->forget_tree(dir);
    }
    if (changes.lost) {
        // Events were dropped: every filed song whose file is gone leaves,
        // and every folder is walked again below for what came.
        for (int i = 0; i < d_num_paths; ++i) {
            if (!d_paths[i]) continue;
            for (_obj_info* info : filed_records_under(library, d_paths[i], false)) {
                if (!is_regular_file(info->path.str().c_str())) leaving.insert(info);
            }
        }
    }
    // A song read again below gets its stamp back.
    for (const _obj_info* info : leaving) d_stamps.erase(file_stamp_key(info->path));
    library->unfile_records(leaving);

    d_walked.clear();
    for (const std::string& path : changes.files_gone) {
        if (is_playlist(extension_of(path))) refile_playlist(path, true);
    }
    for (const std::string& path : changes.files_written) {
        const std::string extension = extension_of(path);
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;  // gone again
        if (is_playlist(extension)) {
            refile_playlist(path, false);
            continue;
        }
        _file_types* type = d_host->file_types().get_extension_info(extension.c_str());
        if (!type) continue;
        const std::string dir = directory_of(path);
        std::vector<DirectoryEntry> listing;
        read_directory_listing(dir.c_str(), &listing);
        std::string writable = path;
        d_stamps.set(file_stamp_key(path), file_stamp_of(info));
        add_file(writable.data(), type, LiravaCoverArt::probe(dir.c_str(), listing));
    }
    for (const std::string& dir : changes.dirs_added) {
        // Looked at like the folder it came into, or watched.
        if (!events || poll->knows(directory_of(dir))) {
            poll->remember_tree(dir, SCAN_MAX_DEPTH);
        } else if (!events->watch_tree(dir, SCAN_MAX_DEPTH)) {
            LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                       "Folder watching: %s cannot be watched (the limit is reached); its "
                       "changes are seen at the next Scan Now\n",
                       dir.c_str());
        }
        std::string writable = dir;
        start_scan(writable.data());
    }
    if (changes.lost) {
        for (int i = 0; i < d_num_paths; ++i) {
            if (!d_paths[i]) continue;
            // The folders that came meanwhile are watched from now on.
            if (events && !poll->knows(d_paths[i])) events->watch_tree(d_paths[i], SCAN_MAX_DEPTH);
            start_scan(d_paths[i]);
        }
    }
    d_walked.clear();
    library->sort_songs();
    LIRAVA_LOG(scan_domain, 2,
               "Folder changes filed: %zu files written, %zu gone, %zu folders added, %zu gone; "
               "%zu songs left the library\n",
               changes.files_written.size(), changes.files_gone.size(), changes.dirs_added.size(),
               changes.dirs_gone.size(), leaving.size());
}

void LiravaScan::compare_folder(const std::string& dir, const FolderPoll& poll,
                                FolderChanges* changes) {
    std::vector<DirectoryEntry> listing;
    if (!read_directory_listing(dir.c_str(), &listing)) {
        changes->dirs_gone.insert(dir);
        return;
    }
    LiravaQueue* library = d_host->library_queue();
    // Paths as the walk makes them: a scan path given with a final slash
    // keeps no second one.
    const std::string base = without_final_slash(dir);
    std::unordered_set<std::string> names;
    for (const DirectoryEntry& entry : listing) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        names.insert(entry.name);
        const std::string path = join_directory_path(base, entry.name);
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (!poll.knows(path)) changes->dirs_added.insert(path);
            continue;
        }
        if (!S_ISREG(info.st_mode)) continue;
        const std::string extension = extension_of(path);
        if (!d_host->file_types().get_extension_info(extension.c_str())) continue;
        _obj_info* record = library->find_record(path.c_str());
        if (!record || !(record->flags & SONG_IN_LIBRARY)) changes->files_written.insert(path);
    }
    for (_obj_info* info : filed_records_under(library, base, true)) {
        if (!names.count(info->path.name())) changes->files_gone.insert(info->path.str());
    }
}

void LiravaScan::refile_playlist(const std::string& path, bool gone) {
    const std::string name = name_of(path);
    std::string playlist = name.substr(0, name.size() - 4);
    d_host->library_queue()->remove_playlist(playlist.c_str());
    if (gone) return;
    std::string dir = directory_of(path);
    std::string writable_name = name;
    std::string writable_path = path;
    if (strcasecmp(extension_of(path).c_str(), "m3u") == 0) {
        add_m3u(dir.data(), writable_name.data(), writable_path.data());
    } else {
        add_pls(dir.data(), writable_name.data(), writable_path.data());
    }
}
