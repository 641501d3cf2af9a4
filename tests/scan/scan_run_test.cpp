// Whole runs of the scanner thread: database out and back in, skip-scan, and
// the abort at shutdown.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/scan/db_bytes.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class ScanRunTest : public ScanFixture {
  protected:
    ScanRunTest() {
        database = dir / "song.db";
        app.d_database_path = strdup(database.c_str());
        app.set_scan_path((dir / "music").c_str());
        dir.write_file("music/Artist/Album/01-One.mp3", "x");
        dir.write_file("music/Artist/Album/02-Two.mp3", "x");
    }

    // Runs a scanner with these flags to the end; returns what it printed.
    std::string run(bool skip_scan, bool ignore_db, bool files_mode = false) {
        LiravaScan scanner(&app, app.d_scan_paths, static_cast<int>(app.d_num_scan_paths),
                           skip_scan, ignore_db, files_mode, false);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(scanner.Start(false));
        scanner.WaitUntilFinished();
        return testing::internal::GetCapturedStdout();
    }

    TempDir dir;
    std::string database;
};

TEST_F(ScanRunTest, RunWritesTheDatabaseAndTheNextStartReadsIt) {
    LiravaDebug::debug_flag = 3;
    std::string out = run(false, false);
    EXPECT_FALSE(app.is_state(STATE_SCANNING));
    EXPECT_NE(out.find("Done writing files to database\n"), std::string::npos);
    EXPECT_NE(out.find("Sorting main song queue.\n"), std::string::npos);
    EXPECT_EQ(app.d_root_q->get_num_nodes(), 2 * 3);  // two songs under three menus
    db_bytes::File file = db_bytes::parse(read_file(database));
    EXPECT_TRUE(file.well_formed);
    EXPECT_EQ(file.count, 2u);
    std::string first_database = read_file(database);

    // A fresh start with -n: the library comes from the database alone.
    delete_queue(app.d_root_q);
    app.d_root_q = new_library();
    LiravaDebug::debug_flag = 4;
    out = run(true, false);
    EXPECT_EQ(out.find("Adding "), std::string::npos);
    EXPECT_NE(filed("Artist", "Album", "One"), nullptr);
    EXPECT_NE(filed("Artist", "Album", "Two"), nullptr);
    // ... and is written back unchanged.
    EXPECT_EQ(read_file(database), first_database);
}

TEST_F(ScanRunTest, IgnoringTheDatabaseNeitherReadsNorWritesIt) {
    dir.write_file("song.db", "keep me");
    run(false, true);
    EXPECT_EQ(read_file(database), "keep me");
    EXPECT_NE(filed("Artist", "Album", "One"), nullptr);
}

TEST_F(ScanRunTest, AbortStopsTheWalkAndSuppressesTheWrite) {
    app.set_state(STATE_SCAN_ABORT);
    run(false, false);
    struct stat info;
    EXPECT_NE(stat(database.c_str(), &info), 0);
    EXPECT_EQ(app.d_root_q->get_record_count(), 0u);
    EXPECT_FALSE(app.is_state(STATE_SCANNING));
}

TEST_F(ScanRunTest, FilesModeLoadsIntoTheOnceQueueOnly) {
    app.clear_scan_path();
    app.set_scan_path((dir / "music/Artist/Album/01-One.mp3").c_str());
    run(false, true, true);
    EXPECT_EQ(app.d_root_q->get_record_count(), 0u);
    EXPECT_EQ(app.d_once_q->get_record_count(), 1u);
    EXPECT_EQ(child_count(menu(app.d_once_q, MENU_ALL_TRACKS)), 1);
    struct stat info;
    EXPECT_NE(stat(database.c_str(), &info), 0);
}

}  // namespace
