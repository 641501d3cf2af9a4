// The kernel's folder events (inotify) gathered into batches of paths.

#include "scan/folder_events.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "diag/log.h"
#include "platform/core/directory_listing.h"

namespace {

// Keeps inotify watches and turns raw events into sets of changed paths. watch_tree and
// forget_tree keep two maps in step, descriptor to path and path to descriptor; read_events needs
// the first to name the directory an event belongs to. next_batch sleeps in wait, then alternates
// read_events and wait until the folders fall quiet or the batch has run its time. An eventfd
// polled beside the queue lets wake end a wait from another thread. The maps have no lock, so they
// belong to the watching thread alone.
constexpr uint32_t WATCHED_EVENTS = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM |
                                    IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Steady time, so that setting the system clock neither stretches nor cuts a batch.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

FolderEvents::FolderEvents(size_t max_watches) : d_max_watches(max_watches) {
    // Non-blocking, because read_events reads until the queue answers EAGAIN; a blocking
    // descriptor would hang it there. A failed open leaves a negative descriptor, which usable()
    // reports.
    d_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d_inotify < 0)
        LIRAVA_LOG_SYSTEM_ERROR(scan_domain, LOG_ALWAYS, "Folder watching: inotify_init1");
    d_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d_wake < 0) LIRAVA_LOG_SYSTEM_ERROR(scan_domain, LOG_ALWAYS, "Folder watching: eventfd");
}

FolderEvents::~FolderEvents() {
    if (d_inotify >= 0) close(d_inotify);
    if (d_wake >= 0) close(d_wake);
}

bool FolderEvents::watch_tree(const std::string& dir, int max_depth) {
    if (d_inotify < 0) return false;
    if (d_max_watches > 0 && d_dirs.size() >= d_max_watches) return false;
    // The watch comes before the listing: a subfolder made in between is either listed below or
    // raises an event. The other way round it could be missed.
    int wd = inotify_add_watch(d_inotify, dir.c_str(), WATCHED_EVENTS);
    if (wd < 0) {
        // Gone already, or not a directory: nothing to watch, and no limit hit.
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return true;
        LIRAVA_LOG_SYSTEM_ERROR(scan_domain, LOG_ALWAYS, "Folder watching: inotify_add_watch");
        return false;
    }
    // A directory reached by another path (a link) keeps its one watch,
    // under its first path, and is not walked again: a link back up cannot
    // make this loop. One watched under this path already is walked again
    // for the folders below it that are not watched yet.
    auto [known, added] = d_dirs.emplace(wd, dir);
    if (!added && known->second != dir) return true;
    d_watch[dir] = wd;
    if (max_depth <= 0) return true;
    std::vector<DirectoryEntry> listing;
    if (!read_directory_listing(dir.c_str(), &listing)) return true;
    for (const DirectoryEntry& entry : listing) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        if (entry.type != DT_DIR && entry.type != DT_UNKNOWN && entry.type != DT_LNK) continue;
        const std::string path = join_directory_path(dir, entry.name);
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        if (!watch_tree(path, max_depth - 1)) return false;
    }
    return true;
}

void FolderEvents::forget_tree(const std::string& dir) {
    for (auto it = d_watch.begin(); it != d_watch.end();) {
        if (!path_is_within(it->first, dir)) {
            ++it;
            continue;
        }
        // Events of this watch still in the queue, and the IN_IGNORED that follows its removal,
        // find no entry in d_dirs and are passed over.
        inotify_rm_watch(d_inotify, it->second);
        d_dirs.erase(it->second);
        it = d_watch.erase(it);
    }
}

void FolderEvents::wake() {
    if (d_wake < 0) return;
    const uint64_t one = 1;
    // The counter is never read back, so the descriptor stays readable and later waits end at once
    // too. EAGAIN means the counter is full, hence already readable.
    if (write(d_wake, &one, sizeof one) < 0 && errno != EAGAIN) {
        LIRAVA_LOG_SYSTEM_ERROR(scan_domain, LOG_ALWAYS, "Folder watching: waking the watcher");
    }
}

int FolderEvents::wait(int timeout_ms, bool events) {
    // poll ignores a negative descriptor, so pause sleeps on through folder events.
    pollfd fds[2] = {{events ? d_inotify : -1, POLLIN, 0}, {d_wake, POLLIN, 0}};
    for (;;) {
        int ready = poll(fds, 2, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            LIRAVA_LOG_SYSTEM_ERROR(scan_domain, LOG_ALWAYS, "Folder watching: poll");
            return -1;
        }
        // Looked at before the queue, so that a steady stream of events cannot hold off the end.
        if (fds[1].revents) return -1;
        if (ready == 0) return 0;
        return (fds[0].revents & POLLIN) ? 1 : -1;
    }
}

bool FolderEvents::pause(int timeout_ms) {
    return d_wake >= 0 && wait(timeout_ms, false) == 0;
}

int FolderEvents::next_batch(FolderChanges* changes, int timeout_ms) {
    *changes = FolderChanges{};
    if (!usable()) return -1;
    const int began = wait(timeout_ms);
    if (began <= 0) return began;
    const long long first = now_ms();
    for (;;) {
        if (!read_events(changes)) return -1;
        // Counted from the first wake-up: with 900 ms gone, left is 100 and the wait below lasts
        // at most 100 ms, not QUIET_MS. Leaving at zero or less also keeps a negative timeout,
        // which means no limit, from reaching poll.
        const long long left = first + MAX_BATCH_MS - now_ms();
        if (left <= 0) break;
        const int got = wait(static_cast<int>(std::min<long long>(QUIET_MS, left)));
        if (got < 0) return -1;
        if (got == 0) break;
    }
    return 1;
}

bool FolderEvents::read_events(FolderChanges* changes) {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        ssize_t got = read(d_inotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;
        if (got <= 0) {
            LIRAVA_LOG_SYSTEM_ERROR(scan_domain, LOG_ALWAYS, "Folder watching: reading events");
            return false;
        }
        size_t at = 0;
        while (at + sizeof(inotify_event) <= static_cast<size_t>(got)) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const size_t size = sizeof(inotify_event) + event->len;
            if (at + size > static_cast<size_t>(got)) break;
            at += size;
            // An overflow event carries descriptor -1, so it must be caught before the lookup
            // below would drop it.
            if (event->mask & IN_Q_OVERFLOW) {
                changes->lost = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                auto dir = d_dirs.find(event->wd);
                if (dir != d_dirs.end()) {
                    d_watch.erase(dir->second);
                    d_dirs.erase(dir);
                }
                continue;
            }
            auto dir = d_dirs.find(event->wd);
            if (dir == d_dirs.end() || event->len == 0) continue;  // the directory itself
            const char* name = event->name;
            if (name[0] == '\0' || name[0] == '.') continue;  // hidden, as the walk skips them
            const std::string path = join_directory_path(dir->second, name);
            const bool is_dir = (event->mask & IN_ISDIR) != 0;
            // A later removal cancels an earlier arrival, but an arrival leaves an earlier removal
            // in place. Created then deleted, a path ends only in the gone set; deleted then
            // created, it is in both, so whoever applies the batch must handle removals first.
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                if (is_dir) {
                    changes->dirs_added.erase(path);
                    changes->dirs_gone.insert(path);
                } else {
                    changes->files_written.erase(path);
                    changes->files_gone.insert(path);
                }
            } else if (event->mask & (IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE)) {
                if (is_dir) {
                    changes->dirs_added.insert(path);
                } else {
                    changes->files_written.insert(path);
                }
            }
        }
    }
}
