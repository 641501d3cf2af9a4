// The options window in the real program, driven through "cascade key": its
// golden screenshot, toggling a menu and saving it to the settings store, a
// save that cannot be stored, and Scan Now while a song plays, twice in a row,
// during the scan of the start, and on a large library.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"
#include "tests/integration/golden.h"
#include "tests/integration/scan_helpers.h"
#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ecp_client.h"
#include "tests/support/http_test_server.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Where the options window says how the last save or scan request went.
constexpr CascadeRect MESSAGE_AREA{300, 72, 620, 36};
constexpr CascadeRect STATUS_TEXT_AREA{15, 680, 300, 36};
// A scan path that does not exist, so the screen shows the same path on
// every machine.
constexpr const char* FIXED_MUSIC_PATH = "/lirava-test-music";
constexpr const char* SETTINGS_FILE = "settings/org.lirava.player";

class OptionsTest : public ScreenFixture {
  protected:
    std::string SettingsPath() { return lirava->home() + "/" + SETTINGS_FILE; }
    // Ends the program with the exit key (options window, then main window).
    void ExitWithKeys(bool options_open) {
        if (options_open) Keys({"KEY_EXIT"});
        Keys({"KEY_EXIT"});
        std::optional<int> code = lirava->WaitForExit();
        ASSERT_TRUE(code.has_value()) << lirava->Output();
        EXPECT_EQ(*code, 0) << lirava->Output();
    }
    // Makes `count` tagged songs in `folder`.
    bool MakeSongs(const std::string& folder, int count, int first = 0) {
        std::string ffmpeg = FindOnPath("ffmpeg");
        std::filesystem::create_directories(dir / folder);
        for (int i = first; i < first + count; ++i) {
            std::string n = std::to_string(i);
            if (!run_ffmpeg(ffmpeg, {"-t", "20", "-metadata", "artist=Band " + n, "-metadata",
                                     "album=Album " + n, "-metadata", "title=Song " + n,
                                     dir / (folder + "/song" + n + ".mp3")}))
                return false;
        }
        return true;
    }
};

TEST_F(OptionsTest, GoldenOptionsWindowWithTheDefaultSettings) {
    Start({"-i", "-s", FIXED_MUSIC_PATH});
    Keys({"KEY_MENU"});
    EXPECT_EQ(CompareWithGolden(Shot("options"), "options-defaults"), "");
    // A key the widgets do not take closes it without saving.
    std::string before = read_file(SettingsPath());
    Keys({"KEY_PLAY"});
    EXPECT_EQ(CompareWithGolden(Shot("main"), "main-empty-stopped"), "");
    EXPECT_EQ(read_file(SettingsPath()), before);
    Keys({"KEY_MENU"});
    EXPECT_EQ(CompareWithGolden(Shot("again"), "options-defaults"), "") << "it opens again";
    ExitWithKeys(true);
}

TEST_F(OptionsTest, ToggledMenuAndSettingAreStoredBySaveSettings) {
    Start({"-i", "-s", FIXED_MUSIC_PATH});
    std::string before = read_file(SettingsPath());
    ASSERT_NE(before.find("i\tMenuArtist\t0\n"), std::string::npos) << before;
    ASSERT_NE(before.find("i\tShuffle\t1\n"), std::string::npos) << before;
    // Scan Now -> Shuffle Mode (off) -> Artist (on), back, down to Save Settings.
    Keys({"KEY_MENU", "KEY_EAST", "KEY_SELECT", "KEY_EAST", "KEY_SELECT"});
    EXPECT_EQ(read_file(SettingsPath()), before) << "nothing is stored before Save Settings";
    Keys({"KEY_WEST", "KEY_WEST", "KEY_SOUTH", "KEY_SOUTH", "KEY_SELECT"});
    std::string after = read_file(SettingsPath());
    EXPECT_NE(after.find("i\tMenuArtist\t1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("i\tShuffle\t0\n"), std::string::npos) << after;
    EXPECT_NE(after.find("i\tMenuAllTracks\t1\n"), std::string::npos) << after;
    EXPECT_EQ(OrangePixels(Shot("saved"), MESSAGE_AREA), 0) << "no error is shown";
    ExitWithKeys(true);

    // The next start reads them: the Artist box is checked now.
    LiravaProcess second({"-i", "-s", FIXED_MUSIC_PATH}, {"CASCADE_HOME=" + lirava->home()});
    ASSERT_TRUE(second.WaitForLine("^After loading all songs")) << second.Output();
    EcpClient again;
    ASSERT_TRUE(again.Connect(second.WaitForControlPort()));
    EXPECT_EQ(again.Command("cascade key KEY_MENU"), "OK\n");
    std::string shot = dir / "second.png";
    EXPECT_EQ(again.Command("cascade screenshot " + shot), "OK\n");
    EXPECT_NE(CompareWithGolden(shot, "options-defaults"), "") << "Artist and Shuffle changed";
}

TEST_F(OptionsTest, AFailedSaveIsShownAndKeepsTheStoredSettings) {
    Start({"-i", "-s", FIXED_MUSIC_PATH});
    std::string settings_dir = lirava->home() + "/settings";
    std::string before = read_file(SettingsPath());
    // The store's directory replaced by a file: nothing can be written there.
    std::filesystem::rename(settings_dir, lirava->home() + "/kept");
    std::ofstream(settings_dir) << "not a directory";
    Keys(
        {"KEY_MENU", "KEY_EAST", "KEY_SELECT", "KEY_WEST", "KEY_SOUTH", "KEY_SOUTH", "KEY_SELECT"});
    EXPECT_GT(OrangePixels(Shot("failed"), MESSAGE_AREA), 50) << "the failure is on screen";
    EXPECT_TRUE(lirava->WaitForLine("The settings could not be saved"));
    std::filesystem::remove(settings_dir);
    std::filesystem::rename(lirava->home() + "/kept", settings_dir);
    EXPECT_EQ(read_file(SettingsPath()), before) << "the stored settings are as they were";
    // With the store back, the same press saves (the boxes were kept).
    Keys({"KEY_SELECT"});
    EXPECT_EQ(OrangePixels(Shot("saved"), MESSAGE_AREA), 0);
    EXPECT_NE(read_file(SettingsPath()).find("i\tShuffle\t0\n"), std::string::npos);
    ExitWithKeys(true);
}

// Scan Now against a running program; run under ThreadSanitizer too.
class OptionsRescan : public OptionsTest {
  protected:
    // How many times `text` is in the program's output.
    size_t Count(const std::string& text) {
        std::string output = lirava->Output();
        size_t count = 0;
        for (size_t at = output.find(text); at != std::string::npos;
             at = output.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits until every scan started has ended (the one of the start and
    // every rescan) and a moment later still has.
    void WaitForScansToEnd() {
        for (int i = 0; i < 300; ++i) {
            size_t started = 1 + Count("Re-scan: Starting re-scan.");
            if (Count("After loading all songs") == started && Command("liravaApp count") != "") {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (Count("After loading all songs") == 1 + Count("Re-scan: Starting re-scan."))
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the scans did not end\n" << lirava->Output();
    }
};

TEST_F(OptionsRescan, ScanNowWhilePlayingStopsAndBringsTheLibraryBack) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(MakeSongs("music", 2));
    Start({"-i", "-d", "7", "-s", dir / "music"});
    EXPECT_EQ(Command("liravaApp count"), "2\n");
    std::string stopped = Shot("stopped");
    EXPECT_EQ(Command("liravaApp play"), "OK\n");
    WaitForReply("liravaApp CurrentFile",
                 [](const std::string& r) { return r != "Player Stopped\n"; });
    EXPECT_FALSE(SameArea(stopped, Shot("playing"), STATUS_TEXT_AREA));
    // A song added meanwhile is found by the rescan.
    ASSERT_TRUE(MakeSongs("music", 1, 2));

    Keys({"KEY_MENU", "KEY_SELECT"});
    EXPECT_TRUE(lirava->WaitForLine("Re-scan: Starting re-scan."));
    WaitForReply("liravaApp count", [](const std::string& r) { return r == "3\n"; });
    WaitForScansToEnd();
    EXPECT_TRUE(SameArea(stopped, Shot("rescanned"), STATUS_TEXT_AREA))
        << "playback stopped and the scan ended: the status bar says Stopped";

    // The library is filed again: playing finds its songs.
    EXPECT_EQ(Command("liravaApp play"), "OK\n");
    std::string playing;
    for (int i = 0; i < 100; ++i) {
        playing = Shot("again");
        if (!SameArea(stopped, playing, STATUS_TEXT_AREA)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(SameArea(stopped, playing, STATUS_TEXT_AREA)) << "it plays again";
    ExitWithKeys(true);
}

// Scan Now after songs were added: the window says when the scan has ended and
// what it found, and the about window's count is the one `count` gives.
TEST_F(OptionsRescan, GoldenScanNowEndAndTheAboutCountAgreesWithCount) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(MakeSongs("music", 2));
    Start({"-i", "-d", "7", "-s", dir / "music"});
    EXPECT_EQ(Command("liravaApp count"), "2\n");
    ASSERT_TRUE(MakeSongs("music", 2, 2));

    Keys({"KEY_MENU", "KEY_SELECT"});
    WaitForScansToEnd();
    // The window's next refresh tells the end.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::string failure;
    for (int i = 0; i < 50; ++i) {
        failure = CompareWithGolden(Shot("scanned"), "options-scan-finished");
        if (failure.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(failure, "") << "the window says the scan has ended";
    EXPECT_EQ(Command("liravaApp count"), "4\n");

    Keys({"KEY_EXIT", "KEY_INFO"});
    EXPECT_EQ(CompareWithGolden(Shot("about"), "about-after-rescan"), "")
        << "Indexed 4/4 songs, as count says";
    ExitWithKeys(true);
}

// A stream whose server never answers keeps the player opening it; Scan Now
// empties the queue that holds it meanwhile and must not wait for the player,
// which would then wait for the queue's lock.
// Scan Now while the start's scan is held (it waits for a playlist of -f,
// the files to play, that a local server keeps unfinished): the window shows
// the scan going on, then its end once the server lets go.
TEST_F(OptionsRescan, GoldenScanNowWhileAScanIsHeldShowsItGoingOnThenItsEnd) {
    auto server = std::make_unique<HttpTestServer>();
    HttpAnswer held{"HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls\r\n\r\n", "[playlist]\r\n"};
    held.stall = true;
    server->Serve("/held.pls", held);
    Start({"-i", "-d", "7", "-s", FIXED_MUSIC_PATH, "-f", server->Url("/held.pls")}, false);
    for (int i = 0; i < 200 && server->Requests("/held.pls") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(server->Requests("/held.pls"), 1u) << lirava->Output();

    Keys({"KEY_MENU", "KEY_SELECT"});
    // The window's next refresh tells the progress.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string scanning = Shot("scanning");
    EXPECT_EQ(CompareWithGolden(scanning, "options-scanning"), "");

    server.reset();
    WaitForScansToEnd();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(SameArea(scanning, Shot("scanned"), MESSAGE_AREA))
        << "the window says the scan has ended";
    ExitWithKeys(true);
}

TEST_F(OptionsRescan, ScanNowWhileAStreamIsOpeningGoesOn) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(MakeSongs("music", 1));
    HttpTestServer server;
    HttpAnswer silent;
    silent.silent = true;
    server.Serve("/radio.mp3", silent);
    Start({"-i", "-d", "7", "-s", dir / "music"});
    EXPECT_EQ(Command("liravaApp append " + server.Url("/radio.mp3")), "file appended\n");
    EXPECT_EQ(Command("liravaApp play"), "OK\n");
    for (int i = 0; i < 100 && server.Requests("/radio.mp3") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(server.Requests("/radio.mp3"), 1u) << lirava->Output();

    Keys({"KEY_MENU", "KEY_SELECT"});
    auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(Command("liravaApp version").empty(), false);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3))
        << "the control channel waited for the stream to open";
    WaitForReply("liravaApp count", [](const std::string& r) { return r == "1\n"; });
    WaitForScansToEnd();
    ExitWithKeys(true);
}

TEST_F(OptionsRescan, ScanNowDuringTheFirstScanAndThriceInARow) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    constexpr int SONGS = 300;
    ASSERT_TRUE(MakeSongs("music", 1));
    for (int i = 1; i < SONGS; ++i) {
        std::filesystem::copy_file(dir / "music/song0.mp3",
                                   dir / ("music/copy" + std::to_string(i) + ".mp3"));
    }
    Start({"-i", "-d", "7", "-s", dir / "music"}, false);
    // Scan Now three times at once, the first during the scan of the start.
    Keys({"KEY_MENU", "KEY_SELECT", "KEY_SELECT", "KEY_SELECT"});
    EXPECT_TRUE(lirava->WaitForLine("Re-scan: Starting re-scan."));
    Keys({"KEY_SELECT", "KEY_SELECT"});
    WaitForScansToEnd();
    EXPECT_GE(Count("Re-scan: Stopping the scan in progress."), 1u) << lirava->Output();
    EXPECT_EQ(Command("liravaApp count"), std::to_string(SONGS) + "\n");
    EXPECT_EQ(Command("liravaApp play"), "OK\n");
    WaitForReply("liravaApp CurrentFile", [&](const std::string& r) {
        return r.rfind(std::string(dir / "music/"), 0) == 0;
    });
    ExitWithKeys(true);
}

// Scan Now on a library of many songs, which a song database lists so the
// start need not walk them. Emptying the queues takes long for such a
// library; it runs in the rescan's own run, not on the framework thread.
class OptionsLargeRescan : public OptionsRescan {
  protected:
    static constexpr int SONGS = 40000;
    static constexpr uint32_t IN_LIBRARY_MP3 = 0x1000000 | 3504;

    // Starts the program on a database of SONGS songs (-n: the start reads it
    // alone; the files need not exist) and the music folder that a rescan
    // walks, which holds one song.
    void StartOnLargeLibrary() {
        std::string music = dir / "music";
        std::string bytes = db_bytes::header(db_bytes::VERSION, SONGS);
        for (int i = 0; i < SONGS; ++i) {
            std::string n = std::to_string(i);
            bytes +=
                db_bytes::record(IN_LIBRARY_MP3, 1, 1000,
                                 {"Band " + n, "Album", "Song", "Rock", "1999",
                                  dir / ("stored/Band " + n + "/Album/01-Song.mp3"), std::nullopt});
        }
        dir.write_file("home/apps/lirava/.lirava_song.db", bytes);
        dir.write_file("music/New Band/Album/01-New.mp3", "x");
        Start({"-n", "-d", "7", "-s", music}, true, {"CASCADE_HOME=" + dir / "home"});
        ASSERT_EQ(Command("liravaApp count"), std::to_string(SONGS) + "\n");
    }
    // How long the reply to `line` took; `reply` gets it.
    std::chrono::milliseconds Timed(const std::string& line, std::string* reply) {
        auto asked = std::chrono::steady_clock::now();
        *reply = Command(line);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - asked);
    }
};

TEST_F(OptionsLargeRescan, ScanNowKeepsTheScreenAndTheClientsAnswering) {
    ASSERT_NO_FATAL_FAILURE(StartOnLargeLibrary());
    // The stored records stay known; the walk files the one song it finds.
    const std::string rescanned = std::to_string(SONGS + 1) + "\n";

    std::string reply;
    std::string shot = dir / "during.png";
    // A song plays, which the rescan stops and whose entry it then empties.
    if (!FindOnPath("ffmpeg").empty() && MakeSongs("appended", 1)) {
        EXPECT_EQ(Command("liravaApp append " + dir / "appended/song0.mp3"), "file appended\n");
        EXPECT_EQ(Command("liravaApp play"), "OK\n");
        WaitForReply("liravaApp CurrentFile",
                     [](const std::string& r) { return r != "Player Stopped\n"; });
    }
    Key("KEY_MENU");
    // The replies of the idle program: the deadline counts on top of them, as
    // a sanitizer build on a busy machine answers slower. It is half a second:
    // the fault it guards against, a rescan run on the framework thread,
    // freezes the screen for seconds, while a loaded machine alone can add
    // a tenth of one.
    std::chrono::milliseconds idle{0};
    for (int i = 0; i < 10; ++i) {
        idle = std::max(idle, Timed("liravaApp info", &reply));
        idle = std::max(idle, Timed("cascade screenshot " + shot, &reply));
    }
    std::chrono::milliseconds key = Timed("cascade key KEY_SELECT", &reply);
    EXPECT_EQ(reply, "OK\n");
    std::chrono::milliseconds info{0}, screenshot{0};
    std::string count;
    for (int i = 0; i < 3000 && count != rescanned; ++i) {
        info = std::max(info, Timed("liravaApp info", &reply));
        screenshot = std::max(screenshot, Timed("cascade screenshot " + shot, &reply));
        EXPECT_EQ(reply, "OK\n");
        count = Command("liravaApp count");
    }
    EXPECT_EQ(count, rescanned);
    EXPECT_TRUE(lirava->WaitForLine("Re-scan: Queues cleared in"));
    EXPECT_LT(std::max({key, info, screenshot}).count(), 500 + idle.count())
        << "key " << key.count() << " ms, info " << info.count() << " ms, screenshot "
        << screenshot.count() << " ms, idle " << idle.count() << " ms\n"
        << lirava->Output();
    WaitForScansToEnd();
    ExitWithKeys(true);
}

// Ending the program while the rescan empties the queues: the run ends before
// the queues go.
TEST_F(OptionsLargeRescan, EndingDuringTheRescanIsClean) {
    ASSERT_NO_FATAL_FAILURE(StartOnLargeLibrary());
    Keys({"KEY_MENU", "KEY_SELECT"});
    lirava->Signal(SIGTERM);
    std::optional<int> code = lirava->WaitForExit();
    ASSERT_TRUE(code.has_value()) << lirava->Output();
    EXPECT_EQ(*code, 0) << lirava->Output();
    EXPECT_EQ(lirava->Output().find("ERROR: "), std::string::npos) << lirava->Output();
}

}  // namespace
