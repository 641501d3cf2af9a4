// The real program with a damaged song database or files left behind by an
// interrupted write: nothing the user had is lost, nothing stale stays.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t IN_LIBRARY_MP3 = 0x1000000 | 3504;

// A database of `songs` songs under `music` (the files need not exist).
std::string database_of(const std::string& music, int songs) {
    std::string bytes = db_bytes::header(db_bytes::VERSION, static_cast<uint32_t>(songs));
    for (int i = 1; i <= songs; ++i) {
        std::string number = std::to_string(i);
        bytes += db_bytes::record(IN_LIBRARY_MP3, static_cast<uint32_t>(i), 1000,
                                  {"Artist " + number, "Album", "Song " + number, "Rock", "1999",
                                   music + "/Song " + number + ".mp3", std::nullopt});
    }
    return bytes;
}

TEST(DatabaseRecoveryTest, DamagedDatabaseWithSkipScanIsScannedAndKept) {
    TempDir home;
    TempDir tree;
    std::string music = tree / "music";
    std::filesystem::create_directories(music);
    std::string bytes = database_of(music, 5);
    // The first record's artist length, 9 ("Artist 1" and its NUL), turned into 11.
    ASSERT_EQ(bytes[8 + 12], 9);
    bytes[8 + 12] = 11;
    std::string database = home.write_file("apps/lirava/.lirava_song.db", bytes);

    std::string output = scan_once(home.path(), {"-b", "-n", "-d", "3", "-s", music});
    EXPECT_NE(
        output.find(database + " is damaged; a copy of it is kept as " + database + ".damaged\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("Starting scan of " + music + "\n"), std::string::npos) << output;
    EXPECT_EQ(read_file(database + ".damaged"), bytes);
    // The new database holds every record but the damaged one.
    std::map<std::string, Song> songs = songs_in(database);
    EXPECT_EQ(songs.size(), 4u);
    for (int i = 2; i <= 5; ++i) {
        std::string path = music + "/Song " + std::to_string(i) + ".mp3";
        EXPECT_EQ(songs.count(path), 1u) << path;
    }

    // The mended database is read whole next time; the copy stays as it is.
    std::string again = scan_once(home.path(), {"-b", "-n", "-d", "3", "-s", music});
    EXPECT_EQ(again.find("damaged"), std::string::npos) << again;
    EXPECT_EQ(again.find("Starting scan of"), std::string::npos) << again;
    EXPECT_EQ(read_file(database + ".damaged"), bytes);
}

TEST(DatabaseRecoveryTest, StartRemovesTemporariesOfDeadWritersOnly) {
    TempDir home;
    TempDir tree;
    std::string music = tree / "music";
    std::filesystem::create_directories(music);
    std::string db_temporary = home / "apps/lirava/.lirava_song.db.tmp.q1w2e3";
    std::string settings_temporary = home / "settings/org.lirava.player.Zz9Yy8";
    std::string old_db_temporary = home / "apps/lirava/.lirava_song.db.a1B2c3";
    std::vector<std::string> kept = {home / "apps/lirava/.lirava_song.db.bak",
                                     home / "apps/lirava/.lirava_song.db.backup",
                                     home / "apps/lirava/.lirava_song.db.damaged",
                                     home / "apps/lirava/.lirava_song.db.a1B2c3d4"};
    auto plant = [&](const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        home.write_file(path.substr(home.path().size() + 1), "partial");
    };
    for (const std::string& path : kept) plant(path);
    std::vector<std::string> args = {"-b", "-i", "-s", music};

    // A live player owns what it is writing: a second start leaves it alone.
    {
        LiravaProcess owner(args, {"CASCADE_HOME=" + home.path()});
        ASSERT_NE(owner.WaitForControlPort(), 0);
        plant(db_temporary);
        plant(old_db_temporary);
        plant(settings_temporary);
        LiravaProcess second(args, {"CASCADE_HOME=" + home.path()});
        ASSERT_NE(second.WaitForControlPort(), 0);
        EXPECT_TRUE(std::filesystem::exists(db_temporary)) << second.Output();
        EXPECT_TRUE(std::filesystem::exists(settings_temporary)) << second.Output();
        second.Signal(SIGTERM);
        EXPECT_EQ(second.WaitForExit(), 0);
        owner.Signal(SIGTERM);
        EXPECT_EQ(owner.WaitForExit(), 0);
    }

    // Once no player runs, the next start removes them, and nothing else.
    LiravaProcess lirava(args, {"CASCADE_HOME=" + home.path(), "LIRAVA_DEBUG=core=2"});
    ASSERT_NE(lirava.WaitForControlPort(), 0);
    EXPECT_FALSE(std::filesystem::exists(db_temporary));
    EXPECT_FALSE(std::filesystem::exists(old_db_temporary));
    EXPECT_FALSE(std::filesystem::exists(settings_temporary));
    for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
    std::string output = lirava.Output();
    EXPECT_NE(output.find("Removed " + db_temporary + ", left behind by an interrupted write\n"),
              std::string::npos)
        << output;
    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(), 0);
}

}  // namespace
