#pragma once
// What changed under the music folders, as the kernel tells it (inotify, one
// watch per directory), gathered into batches: a burst of changes, such as
// thousands of files copied at once, comes out as one batch once the folders
// have been quiet for a moment.

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>

// One batch of changes, as paths.
struct FolderChanges {
    std::set<std::string> files_written;  // created, rewritten or moved in
    std::set<std::string> files_gone;     // deleted or moved away
    std::set<std::string> dirs_added;     // created or moved in, with all they hold
    std::set<std::string> dirs_gone;      // deleted or moved away, with all they held
    // The kernel dropped events (its queue overflowed): what changed is not
    // known, and the folders must be compared with the library.
    bool lost = false;

    bool empty() const {
        return files_written.empty() && files_gone.empty() && dirs_added.empty() &&
               dirs_gone.empty() && !lost;
    }
};

class FolderEvents {
  public:
    // A batch is handed out once no change came for QUIET_MS, or MAX_BATCH_MS
    // after its first change, whichever is first.
    static constexpr int QUIET_MS = 300;
    static constexpr int MAX_BATCH_MS = 1000;

    // Opens the kernel's event queue and the wake-up channel; `max_watches`
    // caps the directories watched (0: as many as the system allows).
    explicit FolderEvents(size_t max_watches);
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // False when the event queue could not be opened.
    bool usable() const { return d_inotify >= 0 && d_wake >= 0; }
    // Watches `dir` and every visible directory below it (at most
    // `max_depth` levels). False when a watch could not be added (the cap or
    // the system's limit reached): the watches made so far stay, and the
    // caller falls back to looking at the folders itself.
    bool watch_tree(const std::string& dir, int max_depth);
    // Stops watching `dir` and everything below it.
    void forget_tree(const std::string& dir);
    // Waits up to `timeout_ms` (-1: no limit) for the next batch: 1 with a
    // batch, 0 when none began in time, -1 when woken by wake() (or when the
    // event queue failed). Any thread may call wake(); only one waits.
    int next_batch(FolderChanges* changes, int timeout_ms);
    // Sleeps `timeout_ms` unless woken first; false when woken (or failed).
    bool pause(int timeout_ms);
    // Makes next_batch and pause return -1 and false from now on (the
    // watcher is ending).
    void wake();
    // Directories watched now.
    size_t watch_count() const { return d_dirs.size(); }

  private:
    // Reads the events waiting in the queue into `changes`; false when the
    // queue failed.
    bool read_events(FolderChanges* changes);
    // Waits up to `timeout_ms` (-1: no limit) for events (for none when
    // `events` is false); 1 when events came, 0 on timeout, -1 when woken or
    // failed.
    int wait(int timeout_ms, bool events = true);

    int d_inotify = -1;
    int d_wake = -1;  // an eventfd
    size_t d_max_watches;
    std::unordered_map<int, std::string> d_dirs;   // watch descriptor to directory
    std::unordered_map<std::string, int> d_watch;  // directory to watch descriptor
};
