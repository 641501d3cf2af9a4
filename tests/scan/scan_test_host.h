#pragma once
// What a scanner needs around it, without the application: the library with
// the menus of fresh settings, the once queue with All Tracks, a file-type
// table with its readers, the file-format pattern, the database path, the
// scan paths, a text pool and the stop request.

#include <atomic>
#include <vector>

#include "library/file_types.h"
#include "library/library_text.h"
#include "library/queue.h"
#include "platform/core/cascade_mutex.h"
#include "platform/core/cascade_string.h"
#include "scan/scan_host.h"

class ScanTestHost : public LiravaScanHost {
  public:
    // Makes both queues with their menus, the types mp3 (built-in ID3
    // reader) and ogg (tag processor), and the pattern "%a/%A/%T-%t".
    ScanTestHost();
    // Deletes the queues and then their records, and the texts it holds.
    ~ScanTestHost() override;
    ScanTestHost(const ScanTestHost&) = delete;
    ScanTestHost& operator=(const ScanTestHost&) = delete;

    // A library queue with the menus of fresh settings, added in index order.
    static LiravaQueue* new_library();
    // Adds those menus to `library`.
    static void add_library_menus(LiravaQueue* library);
    // Deletes `queue` and then its records (the queue never frees them); null after.
    static void delete_queue(LiravaQueue*& queue);
    // Gives the file types their readers again (after adding types).
    void wire_readers(bool use_id3lib);
    // Stores a copy of `path` as the next scan path.
    void set_scan_path(const char* path);
    void clear_scan_path();
    // Asks a run to stop, as the application's shutdown does: interrupts
    // every watched stream. Any thread.
    void abort_scan() EXCLUDES(d_watch_mutex);
    // True between a run's scan_started and scan_finished.
    bool scanning() const { return d_scanning; }

    // --- LiravaScanHost ---
    LiravaQueue* library_queue() override { return d_root_q; }
    LiravaQueue* once_queue() override { return d_once_q; }
    const LiravaFileTypes& file_types() override { return d_file_types; }
    const char* file_format() override { return d_file_format.c_str(); }
    char* database_path() override { return d_database_path; }
    bool scan_aborted() override { return d_aborted; }
    void scan_started() override { d_scanning = true; }
    void scan_finished() override { d_scanning = false; }
    // Empties both queues (the library's records forget their filing) and
    // adds their menus again, as the application does.
    void rescan_begins() override;
    void watch_for_abort(CascadeStream* stream) override EXCLUDES(d_watch_mutex);
    void unwatch_for_abort(CascadeStream* stream) override EXCLUDES(d_watch_mutex);

    ScopedTextPool d_pool;
    LiravaQueue* d_root_q = nullptr;
    LiravaQueue* d_once_q = nullptr;
    LiravaFileTypes d_file_types;
    CascadeString d_file_format{"%a/%A/%T-%t"};
    // malloc'd; freed by the host.
    char* d_database_path = nullptr;
    char* d_scan_paths[10] = {};
    long d_num_scan_paths = 0;

  private:
    std::atomic<bool> d_aborted{false};
    std::atomic<bool> d_scanning{false};
    CascadeMutex d_watch_mutex;
    std::vector<CascadeStream*> d_watched GUARDED_BY(d_watch_mutex);
};
