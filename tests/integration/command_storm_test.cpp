// Eight control clients and the remote's keys steer the real program (with
// its screen, drawn off screen) at once for a few seconds: every command is
// answered, and none is lost — each "next" and "previous" starts a song of
// its own. The ThreadSanitizer run reports any race on the way.
//
// LIRAVA_STORM_SECONDS lengthens the run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ffmpeg_tone.h"

namespace {

constexpr int CLIENTS = 8;

// What the clients send, each picked at random; the first two start songs.
const char* const COMMANDS[] = {"next", "previous", "pause",        "play",
                                "info", "shuffle",  "CurrentTitle", "PlaybackPosition"};
const char* const KEYS[] = {"KEY_NEXT", "KEY_PREVIOUS", "KEY_PLAY", "KEY_SOUTH", "KEY_NORTH"};

long storm_seconds() {
    const char* text = getenv("LIRAVA_STORM_SECONDS");
    long value = text ? strtol(text, nullptr, 10) : 0;
    return value > 0 ? value : 3;
}

// How many songs the player has begun to start ("Now Playing: PATH", written
// before a "next" or "previous" is answered) in `output`.
long songs_started(const std::string& output) {
    long count = 0;
    for (size_t at = output.find("Now Playing: "); at != std::string::npos;
         at = output.find("Now Playing: ", at + 1))
        ++count;
    return count;
}

class CommandStormTest : public ScreenFixture {};

TEST_F(CommandStormTest, EightClientsAndKeysLoseNoCommand) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::create_directories(dir / "music/Artist/Album");
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(make_tone(dir / ("music/Artist/Album/0" + std::to_string(i) + ".mp3"), 30));
    }
    Start({"-i", "-p", "-d", "3", "-s", dir / "music"});
    const uint16_t port = lirava->WaitForControlPort();

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(storm_seconds());
    std::atomic<long> song_starts{0};  // "next" and "previous" answered "OK"
    std::atomic<long> failures{0};
    auto storm = [&](int seed, bool keys) {
        EcpClient client;
        if (!client.Connect(port)) {
            ++failures;
            return;
        }
        std::mt19937 random(seed);
        while (std::chrono::steady_clock::now() < end) {
            std::string line;
            bool starts_song = false;
            if (keys) {
                const char* key = KEYS[random() % std::size(KEYS)];
                line = std::string("cascade key ") + key;
            } else {
                const char* word = COMMANDS[random() % std::size(COMMANDS)];
                line = std::string("liravaApp ") + word;
                starts_song = word == COMMANDS[0] || word == COMMANDS[1];
            }
            std::optional<std::string> reply = client.Command(line);
            if (!reply) {
                ++failures;
                return;
            }
            if (starts_song && *reply == "OK\n") ++song_starts;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < CLIENTS; ++i) threads.emplace_back(storm, 1000 + i, false);
    threads.emplace_back(storm, 99, true);
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(failures.load(), 0) << lirava->Output();

    // Every command has been carried out before its reply came, so every
    // song start asked for has been written out, each its own (keys and
    // "play" add more). Its sound begins later, on the audio thread, so the
    // count is of the starts; the wait covers only the output's collection.
    EXPECT_EQ(Command("liravaApp version").rfind("\nLirava", 0), 0u);
    const auto collected = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (songs_started(lirava->Output()) < song_starts.load() &&
           std::chrono::steady_clock::now() < collected)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(songs_started(lirava->Output()), song_starts.load()) << song_starts.load();
    EXPECT_GT(song_starts.load(), 0);
    client.SendLine("liravaApp exit");
    EXPECT_EQ(lirava->WaitForExit(), std::optional<int>(0)) << lirava->Output();
}

// A stop that comes while a "next" waits for its song (two clients at the
// same moment): both are carried out at once, and a play after them plays.
TEST_F(CommandStormTest, AStopBehindANextIsCarriedOutAndAPlayStartsAgain) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::create_directories(dir / "music/Artist/Album");
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(make_tone(dir / ("music/Artist/Album/0" + std::to_string(i) + ".mp3"), 30));
    }
    Start({"-i", "-p", "-d", "3", "-s", dir / "music"});
    ASSERT_TRUE(lirava->WaitForLine("^Audio playback started for stream 1$")) << lirava->Output();
    EcpClient other;
    ASSERT_TRUE(other.Connect(lirava->WaitForControlPort()));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.SendLine("liravaApp next"));
        ASSERT_TRUE(other.SendLine("liravaApp stop"));
        EXPECT_EQ(client.ReadReply(), "OK\n");
        EXPECT_EQ(other.ReadReply(), "OK\n");
        // Carried out, not given up on after the replies' 3-second limit.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
        EXPECT_EQ(Command("liravaApp play"), "OK\n");
    }
    const std::string playing_at = Command("liravaApp PlaybackPosition");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_NE(Command("liravaApp PlaybackPosition"), playing_at) << lirava->Output();
}

}  // namespace
