// One run of the scanner thread: database in, directories walked (or the
// command-line files loaded), database out, library sorted, then the folders
// watched when asked.

#include <cstdio>
#include <mutex>

#include "diag/debug.h"
#include "diag/log.h"
#include "scan/scan.h"

CascadeMutex LiravaScan::scan_mtx;

LiravaScan::LiravaScan(LiravaScanHost* host, char** paths, int num_paths, bool skip_scan,
                       bool ignore_db, bool files_mode, bool update)
    : d_host(host),
      d_paths(paths),
      d_num_paths(num_paths),
      d_skip_scan(skip_scan),
      d_files_mode(files_mode),
      d_ignore_db(ignore_db),
      d_update(update) {}

LiravaScan::~LiravaScan() {
    stop_watching();
    WaitUntilFinished();
}

void LiravaScan::ThreadProc() {
    CascadeLock run(scan_mtx);
    {
        // A stop asked before this run began was for the run before it.
        CascadeLock guard(d_watch_mutex);
        d_watch_stopped = false;
    }
    d_host->scan_started();
    if (d_update) d_host->rescan_begins();
    d_walked.clear();

    bool database_read = false;
    if (!d_files_mode && !d_ignore_db && !d_update) {
        mem_check("Before loading db: ");
        LIRAVA_LOG(scan_domain, 2, "Reading songs from database\n");
        database_read = read_database(d_host->database_path(), d_host->library_queue()) != 0;
        // A damaged database counts as unread: the walk finds again what it lost.
        if (database_read && d_database_damaged) {
            database_read = false;
            if (d_skip_scan)
                LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                           "The song database was damaged, scanning anyway\n");
        }
        LIRAVA_LOG(scan_domain, 2, "Done reading songs from database\n");
        mem_check("After loading db: ");
    }

    if (!(database_read && d_skip_scan)) {
        for (int i = 0; i < d_num_paths; ++i) {
            char* path = d_paths[i];
            if (!path) continue;
            if (d_files_mode) {
                load_files(path);
                continue;
            }
            mem_check("Before starting scan: ");
            LIRAVA_LOG(scan_domain, 2, "Starting scan of %s\n", path);
            start_scan(path);
            LIRAVA_LOG(scan_domain, 2, "Scan of %s finished\n", path);
            mem_check("After scan: ");
        }
    }
    d_walked.clear();

    if (!d_host->scan_aborted() && !d_files_mode && !d_ignore_db) {
        LIRAVA_LOG(scan_domain, 3, "Writing files to database\n");
        write_database(d_host->database_path(), d_host->library_queue());
        LIRAVA_LOG(scan_domain, 3, "Done writing files to database\n");
    }

    if (!d_files_mode) {
        LIRAVA_LOG(scan_domain, 3, "Sorting main song queue.\n");
        d_host->library_queue()->sort_songs();
    }

    d_host->scan_finished();
    mem_check("After loading all songs: ");
    if (d_watch && !d_files_mode && !d_host->scan_aborted()) watch_folders();
}
