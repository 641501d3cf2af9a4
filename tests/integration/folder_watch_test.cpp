// Folder watching in the real program: files copied in, moved in, renamed,
// rewritten with new tags and deleted, folders moved in and out, and
// thousands of files at once, each seen through `count` and `dump` while the
// program runs; the fallback to looking at the folders' times when they
// cannot all be watched; the song database written once the folders are
// quiet.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ffmpeg_tone.h"

namespace {

namespace fs = std::filesystem;

class FolderWatchTest : public ScreenFixture {
  protected:
    void SetUp() override {
        if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
        fs::create_directories(dir / "music/Band");
        fs::create_directories(dir / "staging");
        ASSERT_TRUE(make_tagged_tone(dir / "staging/tagged.mp3", 30,
                                     {"artist=Band", "album=First", "title=Opening"}));
        ASSERT_TRUE(make_tagged_tone(dir / "staging/retagged.mp3", 30,
                                     {"artist=Band", "album=First", "title=Renamed Song"}));
        // Untagged: named after its file.
        ASSERT_TRUE(make_tone(dir / "staging/plain.mp3", 30));
        fs::copy_file(dir / "staging/tagged.mp3", dir / "music/Band/01.mp3");
    }
    // Asks `count` until it answers `songs`, for at most 20 s (the watcher
    // files within 2 s; a sanitizer build on a loaded machine is slower).
    void WaitForCount(long songs) {
        WaitForReply("liravaApp count",
                     [&](const std::string& r) { return r == std::to_string(songs) + "\n"; });
    }
    // The library's songs as `dump` lists them (artist/album/title lines).
    std::string Dump() { return Command("liravaApp dump"); }
};

TEST_F(FolderWatchTest, FilesAndFoldersThatComeChangeAndGoFollowInTheLibrary) {
    // -p: the library plays, so `dump` lists it.
    Start({"-i", "-p", "-s", dir / "music"});
    WaitForCount(1);
    WaitForReply("liravaApp scanning", [](const std::string& r) {
        return r == "watching 2 folders: 1 files seen, 1 songs filed\n";
    });

    // A copy (written in place), then a file moved in.
    fs::copy_file(dir / "staging/plain.mp3", dir / "music/Band/copied.mp3");
    WaitForCount(2);
    fs::copy_file(dir / "staging/plain.mp3", dir / "staging/moved.mp3");
    fs::rename(dir / "staging/moved.mp3", dir / "music/Band/moved.mp3");
    WaitForCount(3);
    EXPECT_NE(Dump().find("/moved\n"), std::string::npos) << Dump() << lirava->Output();

    // Renamed: the old name leaves, the new one comes.
    fs::rename(dir / "music/Band/moved.mp3", dir / "music/Band/renamed.mp3");
    WaitForReply("liravaApp dump", [](const std::string& r) {
        return r.find("/renamed\n") != std::string::npos && r.find("/moved\n") == std::string::npos;
    });
    EXPECT_EQ(Command("liravaApp count"), "3\n");

    // Rewritten with tags: read again.
    fs::copy_file(dir / "staging/retagged.mp3", dir / "music/Band/renamed.mp3",
                  fs::copy_options::overwrite_existing);
    WaitForReply("liravaApp dump", [](const std::string& r) {
        return r.find("Band/First/Renamed Song\n") != std::string::npos &&
               r.find("/renamed\n") == std::string::npos;
    });
    EXPECT_EQ(Command("liravaApp count"), "3\n");

    // Deleted.
    fs::remove(dir / "music/Band/copied.mp3");
    WaitForCount(2);
    EXPECT_EQ(Dump().find("/copied\n"), std::string::npos) << Dump();

    // A folder of two songs moved in, then out again: what is added to it
    // outside is not filed (its watch went with it), and comes with it when
    // it is moved back; then it is deleted whole.
    fs::create_directories(dir / "staging/Album");
    fs::copy_file(dir / "staging/plain.mp3", dir / "staging/Album/a.mp3");
    fs::copy_file(dir / "staging/plain.mp3", dir / "staging/Album/b.mp3");
    fs::rename(dir / "staging/Album", dir / "music/Album");
    WaitForCount(4);
    fs::rename(dir / "music/Album", dir / "staging/Album");
    WaitForCount(2);
    fs::copy_file(dir / "staging/plain.mp3", dir / "staging/Album/c.mp3");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(Command("liravaApp count"), "2\n");
    fs::rename(dir / "staging/Album", dir / "music/Album");
    WaitForCount(5);
    fs::remove_all(dir / "music/Album");
    WaitForCount(2);
    EXPECT_EQ(Command("liravaApp version").find("Lirava"), 1u) << "still running";
}

// A playlist in the music folders naming songs outside them: each of its
// songs is counted while it lists them, read again when it is edited, and
// gone with it.
TEST_F(FolderWatchTest, APlaylistEditedOnDiskIsReadAgain) {
    Start({"-i", "-s", dir / "music"});
    WaitForCount(1);
    const std::string staging = dir / "staging/";
    std::ofstream(dir / "staging/mix.m3u") << staging << "plain.mp3\n";
    fs::rename(dir / "staging/mix.m3u", dir / "music/mix.m3u");
    WaitForCount(2);
    std::ofstream(dir / "music/mix.m3u") << staging << "plain.mp3\n" << staging << "retagged.mp3\n";
    WaitForCount(3);
    std::ofstream(dir / "music/mix.m3u") << staging << "retagged.mp3\n";
    WaitForCount(2);
    fs::remove(dir / "music/mix.m3u");
    WaitForCount(1);
}

TEST_F(FolderWatchTest, TwoThousandFilesCopiedAtOnceAreFiledInAFewBatches) {
    constexpr int FILES = 2000;
    Start({"-i", "-d", "2", "-s", dir / "music"});
    WaitForCount(1);
    fs::create_directories(dir / "music/Many");
    for (int i = 0; i < FILES; ++i) {
        fs::copy_file(dir / "staging/plain.mp3",
                      dir / ("music/Many/" + std::to_string(i) + ".mp3"));
    }
    // Reading 2,000 files takes a sanitizer build tens of seconds on a loaded
    // machine: a longer wait than WaitForCount's.
    const std::string all = std::to_string(1 + FILES) + "\n";
    std::string count;
    for (int i = 0; i < 1200 && count != all; ++i) {
        count = Command("liravaApp count");
        if (count != all) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(count, all);
    // A batch closes after a second at most: the copy took a few of them.
    size_t batches = 0;
    const std::string output = lirava->Output();
    for (size_t at = output.find("Folder changes filed"); at != std::string::npos;
         at = output.find("Folder changes filed", at + 1))
        ++batches;
    EXPECT_GE(batches, 1u);
    EXPECT_LT(batches, 60u) << output;
}

// The scan path is given with a final slash, as people type it: the paths
// compared with the library's are the walk's.
TEST_F(FolderWatchTest, BeyondTheWatchLimitTheFoldersTimesAreLookedAt) {
    fs::create_directories(dir / "music/Band/Live");
    Start({"-i", "-p", "-s", dir / "music/"}, true, {"LIRAVA_WATCH_LIMIT=1"});
    ASSERT_TRUE(lirava->WaitForLine("cannot all be watched")) << lirava->Output();
    WaitForCount(1);
    EXPECT_EQ(Command("liravaApp scanning"), "looking at 3 folders: 1 files seen, 1 songs filed\n");
    fs::copy_file(dir / "staging/plain.mp3", dir / "music/Band/Live/new.mp3");
    WaitForCount(2);
    fs::copy_file(dir / "staging/plain.mp3", dir / "music/top.mp3");
    WaitForCount(3);
    fs::remove(dir / "music/Band/01.mp3");
    WaitForCount(2);
    // Looked at a few times more: nothing is filed twice.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(Command("liravaApp count"), "2\n") << Dump();
}

TEST_F(FolderWatchTest, TheSongDatabaseIsWrittenOnceTheFoldersAreQuiet) {
    // A home of the test's own, which both runs share.
    const std::string home = "CASCADE_HOME=" + dir / "home";
    Start({"-s", dir / "music"}, true, {home});
    WaitForCount(1);
    const fs::path database = dir / "home/apps/lirava/.lirava_song.db";
    ASSERT_TRUE(fs::exists(database)) << lirava->Output();
    const auto written = fs::last_write_time(database);
    fs::copy_file(dir / "staging/plain.mp3", dir / "music/Band/new.mp3");
    WaitForCount(2);
    bool rewritten = false;
    for (int i = 0; i < 100 && !rewritten; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rewritten = fs::last_write_time(database) != written;
    }
    EXPECT_TRUE(rewritten) << "written after the quiet period, while the program runs";

    // The next start with -n trusts the database alone: the new song is in it.
    Command("liravaApp exit");
    ASSERT_TRUE(lirava->WaitForExit().has_value());
    Start({"-n", "-s", dir / "music"}, true, {home});
    WaitForCount(2);
}

}  // namespace
