// One run of the scanner thread: database in, directories walked (or the
// command-line files loaded), database out, library sorted, then the folders
// watched when asked.

#include <malloc.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "diag/debug.h"
#include "diag/log.h"
#include "scan/scan.h"

namespace {

// The folders a survey found, handed from its thread to the one filing them.
class SurveyFeed {
  public:
    // Adds one folder at the end.
    void push(SurveyedFolder&& folder) EXCLUDES(d_mutex) {
        {
            CascadeLock guard(d_mutex);
            d_folders.push_back(std::move(folder));
        }
        d_ready.notify_one();
    }
    // No folder follows.
    void close() EXCLUDES(d_mutex) {
        {
            CascadeLock guard(d_mutex);
            d_closed = true;
        }
        d_ready.notify_one();
    }
    // Waits for the next folder; false once the feed is closed and empty.
    bool pop(SurveyedFolder* folder) EXCLUDES(d_mutex) {
        CascadeLock guard(d_mutex);
        while (d_folders.empty() && !d_closed) d_ready.wait(d_mutex);
        if (d_folders.empty()) return false;
        *folder = std::move(d_folders.front());
        d_folders.pop_front();
        return true;
    }

  private:
    CascadeMutex d_mutex;
    std::condition_variable_any d_ready;
    std::deque<SurveyedFolder> d_folders GUARDED_BY(d_mutex);
    bool d_closed GUARDED_BY(d_mutex) = false;
};

}  // namespace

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
    d_stamps_complete = false;

    auto read_songs = [this] {
        mem_check("Before loading db: ");
        LIRAVA_LOG(scan_domain, 2, "Reading songs from database\n");
        bool read = read_database(d_host->database_path(), d_host->library_queue()) != 0;
        // A damaged database counts as unread: the walk finds again what it lost.
        if (read && d_database_damaged) {
            read = false;
            if (d_skip_scan)
                LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                           "The song database was damaged, scanning anyway\n");
        }
        LIRAVA_LOG(scan_domain, 2, "Done reading songs from database\n");
        mem_check("After loading db: ");
        return read;
    };
    const bool use_database = !d_files_mode && !d_ignore_db && !d_update;

    if (d_files_mode) {
        for (int i = 0; i < d_num_paths; ++i) {
            if (d_paths[i]) load_files(d_paths[i]);
        }
    } else if (!d_skip_scan) {
        // The folders are listed while the database is read.
        walk_scan_paths(use_database ? std::function<bool()>(read_songs) : nullptr);
    } else if (!(use_database && read_songs())) {
        walk_scan_paths(nullptr);
    }
    d_walked.clear();

    if (!d_host->scan_aborted() && !d_files_mode && !d_ignore_db) {
        LIRAVA_LOG(scan_domain, 3, "Writing files to database\n");
        save_library();
        LIRAVA_LOG(scan_domain, 3, "Done writing files to database\n");
    }

    if (!d_files_mode) {
        LIRAVA_LOG(scan_domain, 3, "Sorting main song queue.\n");
        d_host->library_queue()->sort_songs();
    }
    // What the load freed (the database's bytes, the old halves of tables
    // that grew) goes back to the system rather than waiting in the heap.
    malloc_trim(0);

    d_host->scan_finished();
    mem_check("After loading all songs: ");
    if (d_watch && !d_files_mode && !d_host->scan_aborted()) watch_folders();
}

void LiravaScan::walk_scan_paths(const std::function<bool()>& read_database) {
    SurveyFeed feed;
    std::vector<SurveyedRoot> roots(static_cast<size_t>(d_num_paths > 0 ? d_num_paths : 0));
    const char* database = d_host->database_path();
    const bool with_database = read_database && database;
    FolderSurvey survey(d_host->file_types(), d_host, &d_walked);
    std::promise<bool> comparing;  // whether the survey compares stamps
    std::future<bool> compares = comparing.get_future();
    std::thread surveyor([this, &feed, &roots, &survey, &comparing, with_database, database] {
        // The stamps of the last walk, when the database is read: each song
        // is compared as it is found.
        const bool stamps =
            with_database && d_stamps.load(std::string(database) + DB_STAMPS_SUFFIX);
        if (stamps) survey.compare_with(&d_stamps);
        comparing.set_value(stamps);
        auto take = [&feed](SurveyedFolder&& folder) { feed.push(std::move(folder)); };
        for (int i = 0; i < d_num_paths && !d_host->scan_aborted(); ++i) {
            if (!d_paths[i]) continue;
            LIRAVA_LOG(scan_domain, 2, "Starting scan of %s\n", d_paths[i]);
            roots[static_cast<size_t>(i)] = survey.survey(d_paths[i], SCAN_MAX_DEPTH, take);
            LIRAVA_LOG(scan_domain, 2, "Scan of %s finished\n", d_paths[i]);
        }
        feed.close();
    });

    WalkTally tally;
    tally.compare = read_database && read_database();

    mem_check("Before starting scan: ");
    // The survey left out the songs its stamps showed unchanged, for a
    // database that could not be read after all: the folders are listed
    // again, every song to be read.
    if (!tally.compare && compares.get()) {
        SurveyedFolder dropped;
        while (feed.pop(&dropped)) continue;
        surveyor.join();
        d_walked.clear();
        walk_scan_paths(nullptr);
        return;
    }
    SurveyedFolder folder;
    while (feed.pop(&folder)) {
        if (!d_host->scan_aborted()) file_folder(folder, &tally);
    }
    surveyor.join();
    tally.found = std::move(survey.found());
    tally.held_found += survey.unchanged();
    mem_check("After scan: ");
    if (!d_host->scan_aborted()) reconcile_walk(tally, roots);
    // The survey's lists, made on its own thread while the database was
    // read, are gone: their pages go back to the system.
    malloc_trim(0);
}
