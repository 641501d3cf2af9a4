// The remote commands against the real program over a real TCP client: the
// table of words, before any song, while one plays and after it ended, and
// their arguments good and bad.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/ecp_client.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets its own headless program, scanning a library of two generated tones, and speaks
// to it through one connected client. Setup connects only once the log says the songs are loaded,
// so the first replies already describe a full library. A third tone lies outside the scanned
// directory, which lets a test append a song that the library count leaves out. The tests compare
// whole replies, newline included, and use the program's log to tell when playback has really
// started or stopped.
class RemoteCommandsTest : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no body meets a null lirava.
        if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
        std::filesystem::create_directories(dir / "music/Band/Record");
        ASSERT_TRUE(make_tone(dir / "music/Band/Record/01-Opening.mp3", 30));
        ASSERT_TRUE(make_tone(dir / "music/Band/Record/02-Closing.mp3", 30));
        ASSERT_TRUE(make_tone(dir / "an extra song.mp3", 30));
        lirava = std::make_unique<LiravaProcess>(
            std::vector<std::string>{"-b", "-i", "-d", "3", "-s", dir / "music"});
        ASSERT_TRUE(lirava->WaitForLine("^After loading all songs")) << lirava->Output();
        ASSERT_TRUE(client.Connect(lirava->WaitForControlPort()));
    }
    // A missing reply becomes ordinary text, so it fails the caller's comparison and shows up in
    // the message.
    std::string command(const std::string& words) {
        return client.Command("liravaApp " + words).value_or("(no reply)");
    }

    // Members are destroyed in reverse order: the client goes first, then the process, and the
    // directory both relied on last.
    TempDir dir;
    std::unique_ptr<LiravaProcess> lirava;
    EcpClient client;
};

TEST_F(RemoteCommandsTest, TheTableBeforeDuringAndAfterASong) {
    struct Case {
        const char* command;
        const char* reply;  // an ECMAScript pattern for the whole reply
    };
    // Nothing has played yet, so the rows about a song get their idle answers. The patterns must
    // match the whole reply; since a dot stops at a newline, meminfo needs its repeated group for
    // further lines, and dump accepts its two songs in either order.
    const Case before[] = {
        {"info", "Player Stopped\n"},
        {"CurrentFile", "Player Stopped\n"},
        {"CurrentTitle", "Lirava Music Player\n"},
        {"currentartist", "Player Stopped\n"},
        {"CoverArtFile", "Player Stopped\n"},
        {"PlaybackPosition", "00:00 / \n"},
        {"count", "2\n"},
        {"version", "\nLirava Music Player 0\\.5\\.02\nWritten by the Lirava developers\\.\n"},
        {"volume", "Invalid volume: give a number from 0 to 100\n"},
        {"volume 101", "Invalid volume: give a number from 0 to 100\n"},
        {"volume -5", "Invalid volume: give a number from 0 to 100\n"},
        {"volume 99999999999", "Invalid volume: give a number from 0 to 100\n"},
        {"volume 40", "OK\n"},
        {"append", "Invalid file name\n"},
        {"PlaySong x", "OK\n"},
        {"queue anything at all", "OK\n"},
        {"meminfo", "\nMem(Total)?:.*\n(.*\n)*"},
        {"dump", "\n(Band/Record/(Opening|Closing)\n){2}"},
        {"nonsense", "Unknown Lirava command: liravaApp nonsense\n"},
    };
    for (const Case& c : before) {
        std::string reply = command(c.command);
        EXPECT_TRUE(std::regex_match(reply, std::regex(c.reply))) << c.command << ": " << reply;
    }
    // The spaces around each word keep a longer word that merely begins with it from counting.
    std::string help = command("HELP");
    for (const char* word :
         {"version", "pause", "play", "stop", "next", "previous", "count", "shuffle", "repeat",
          "info", "volume", "PlaybackPosition", "CurrentFile", "CurrentTitle", "CurrentAlbum",
          "CurrentArtist", "CurrentGenre", "CurrentYear", "exit"})
        EXPECT_NE(help.find("  " + std::string(word) + " "), std::string::npos) << word;

    // A quoted name with spaces plays first, from the one-shot queue.
    EXPECT_EQ(command("append \"" + dir / "an extra song.mp3" + "\""), "file appended\n");
    EXPECT_EQ(command("PLAY"), "OK\n");
    // The OK to PLAY is not taken as proof of playback; the questions about the current song wait
    // for this log line.
    ASSERT_TRUE(lirava->WaitForLine("^Audio playback started")) << lirava->Output();
    EXPECT_EQ(command("CurrentFile"), dir / "an extra song.mp3" + "\n");
    // The tone is untagged, so the artist is the directory two levels above the file: /tmp/NAME/an
    // extra song.mp3 gives tmp.
    EXPECT_EQ(command("CurrentArtist"), "tmp\n") << "named from its path";
    EXPECT_EQ(command("CoverArtFile"), "\n");
    EXPECT_TRUE(
        std::regex_match(command("PlaybackPosition"), std::regex("00:\\d\\d / 00:\\d\\d\n")));

    // After the song was stopped it is still told.
    EXPECT_EQ(command("stop"), "OK\n");
    ASSERT_TRUE(lirava->WaitForLine("Result = Stopped")) << lirava->Output();
    EXPECT_EQ(command("CurrentFile"), dir / "an extra song.mp3" + "\n");
    EXPECT_EQ(command("pause"), "OK\n") << "pause while stopped changes nothing";

    // Asked twice, because repeating the request must be answered like the first.
    EXPECT_EQ(command("background"), "OK\n");
    EXPECT_EQ(command("background"), "OK\n");
    EXPECT_EQ(command("exit"), "OK\n");
    EXPECT_EQ(lirava->WaitForExit(), 0) << lirava->Output();
}

TEST_F(RemoteCommandsTest, AppendTakesWhatItIsGivenWithoutHarm) {
    // Append replies the same for all of these, so the reply says nothing about whether the name
    // can be played. The long name is a single path component of 4100 bytes, far beyond what file
    // systems usually allow.
    const std::string cases[] = {
        dir / "music",                            // a directory
        dir / "missing.mp3",                      // nothing there
        "/" + std::string(4096, 'n') + ".mp3",    // a 4 KiB name
        "\"" + dir / "music/Band/Record" + "\"",  // a quoted directory
    };
    for (const std::string& name : cases)
        EXPECT_EQ(command("append " + name), "file appended\n") << name.substr(0, 80);
    // Still the two scanned songs: even appending their own directory adds nothing to the library.
    // The answer also shows that the program survived the bad names.
    EXPECT_EQ(command("count"), "2\n");
    lirava->Signal(SIGTERM);
    EXPECT_EQ(lirava->WaitForExit(), 0) << lirava->Output();
}

}  // namespace
