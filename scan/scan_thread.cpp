// One run of the scanner thread: database in, directories walked (or the
// command-line files loaded), database out, library sorted.

#include <mutex>

#include "app/debug.h"
#include "app/lirava.h"
#include "scan/scan.h"

CascadeMutex LiravaScan::scan_mtx;

LiravaScan::LiravaScan(char** paths, int num_paths, bool skip_scan, bool ignore_db, bool files_mode,
                       bool update)
    : d_paths(paths),
      d_num_paths(num_paths),
      d_skip_scan(skip_scan),
      d_files_mode(files_mode),
      d_ignore_db(ignore_db),
      d_update(update) {}

LiravaScan::~LiravaScan() {
    WaitUntilFinished();
}

void LiravaScan::ThreadProc() {
    std::lock_guard<CascadeMutex> run(scan_mtx);
    LiravaApp* app = lirava_app();
    app->set_state(STATE_SCANNING);
    d_walked.clear();

    bool database_read = false;
    if (!d_files_mode && !d_ignore_db && !d_update) {
        mem_check("Before loading db: ");
        LIRAVA_LOG(2, "Reading songs from database\n");
        database_read = read_database(app->d_database_path, app->d_root_q) != 0;
        LIRAVA_LOG(2, "Done reading songs from database\n");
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
            LIRAVA_LOG(2, "Starting scan of %s\n", path);
            start_scan(path);
            LIRAVA_LOG(2, "Scan of %s finished\n", path);
            mem_check("After scan: ");
        }
    }
    d_walked.clear();

    if (!app->is_state(STATE_SCAN_ABORT) && !d_files_mode && !d_ignore_db) {
        LIRAVA_LOG(3, "Writing files to database\n");
        write_database(app->d_database_path, app->d_root_q);
        LIRAVA_LOG(3, "Done writing files to database\n");
    }

    if (!d_files_mode) {
        LIRAVA_LOG(3, "Sorting main song queue.\n");
        app->d_root_q->sort_songs();
    }

    app->clear_state(STATE_SCANNING);
    mem_check("After loading all songs: ");
}
