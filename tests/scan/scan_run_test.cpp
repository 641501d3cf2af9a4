// Whole runs of the scanner thread: database out and back in, skip-scan, the
// rescan's emptying, and the abort at shutdown.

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
        host.d_database_path = strdup(database.c_str());
        host.set_scan_path((dir / "music").c_str());
        dir.write_file("music/Artist/Album/01-One.mp3", "x");
        dir.write_file("music/Artist/Album/02-Two.mp3", "x");
    }

    // Runs a scanner with these flags to the end; returns what it printed.
    std::string run(bool skip_scan, bool ignore_db, bool files_mode = false, bool update = false) {
        LiravaScan scanner(&host, host.d_scan_paths, static_cast<int>(host.d_num_scan_paths),
                           skip_scan, ignore_db, files_mode, update);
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
    EXPECT_FALSE(host.scanning());
    EXPECT_NE(out.find("Done writing files to database\n"), std::string::npos);
    EXPECT_NE(out.find("Sorting main song queue.\n"), std::string::npos);
    EXPECT_EQ(host.d_root_q->get_num_nodes(), 2 * 3);  // two songs under three menus
    db_bytes::File file = db_bytes::parse(read_file(database));
    EXPECT_TRUE(file.well_formed);
    EXPECT_EQ(file.count, 2u);
    std::string first_database = read_file(database);

    // A fresh start with -n: the library comes from the database alone.
    delete_queue(host.d_root_q);
    host.d_root_q = new_library();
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
    host.abort_scan();
    run(false, false);
    struct stat info;
    EXPECT_NE(stat(database.c_str(), &info), 0);
    EXPECT_EQ(host.d_root_q->get_record_count(), 0u);
    EXPECT_FALSE(host.scanning());
}

// A rescan's run has its host empty the queues before it walks: what the
// walk does not find again is no longer filed, though its record stays.
TEST_F(ScanRunTest, RescanRunHasTheQueuesEmptiedFirst) {
    add_song(host.d_root_q, "/gone/Gone.mp3", "Old", "Album", "Gone");
    add_song(host.d_once_q, "/gone/Once.mp3", "Old", "Album", "Once");
    run(false, false, false, true);
    EXPECT_EQ(filed("Old", "Album", "Gone"), nullptr);
    EXPECT_NE(filed("Artist", "Album", "One"), nullptr);
    EXPECT_EQ(host.d_root_q->get_record_count(), 3u);
    EXPECT_EQ(child_count(menu(host.d_once_q, MENU_ALL_TRACKS)), 0);
    EXPECT_NE(menu(host.d_once_q, MENU_ALL_TRACKS), nullptr);
}

TEST_F(ScanRunTest, FilesModeLoadsIntoTheOnceQueueOnly) {
    host.clear_scan_path();
    host.set_scan_path((dir / "music/Artist/Album/01-One.mp3").c_str());
    run(false, true, true);
    EXPECT_EQ(host.d_root_q->get_record_count(), 0u);
    EXPECT_EQ(host.d_once_q->get_record_count(), 1u);
    EXPECT_EQ(child_count(menu(host.d_once_q, MENU_ALL_TRACKS)), 1);
    struct stat info;
    EXPECT_NE(stat(database.c_str(), &info), 0);
}

}  // namespace
