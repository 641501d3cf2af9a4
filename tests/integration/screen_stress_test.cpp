// The real program with its screen (drawn off screen) under a storm: "next"
// every few milliseconds over songs with cover art from their folder, from
// their tag and none, then thousands of random remote keys from a fixed seed.
// It must stay alive and end with code 0 at "exit"; the sanitizer builds
// report any race or bad access on the way.
//
// LIRAVA_STRESS_SECONDS and LIRAVA_STRESS_KEYS lengthen the run for a soak.

#include <gtest/gtest.h>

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

// Every key the windows act on but KEY_EXIT, which the storm sends apart
// (in the main window it ends the program).
const char* const STORM_KEYS[] = {
    "KEY_SELECT", "KEY_NORTH",    "KEY_SOUTH",   "KEY_WEST",     "KEY_EAST", "KEY_PLAY", "KEY_STOP",
    "KEY_NEXT",   "KEY_PREVIOUS", "KEY_ZOOM_IN", "KEY_ZOOM_OUT", "KEY_MENU", "KEY_INFO",
};

// `name` from the environment as a count, `fallback` when unset or not a
// positive number.
long setting(const char* name, long fallback) {
    const char* text = getenv(name);
    long value = text ? strtol(text, nullptr, 10) : 0;
    return value > 0 ? value : fallback;
}

class ScreenStressTest : public ScreenFixture {
  protected:
    // Four songs in each of three folders: one with a cover.jpg, one whose
    // songs carry their picture in the tag, one with no picture at all.
    bool MakeLibrary() {
        namespace fs = std::filesystem;
        for (const char* folder : {"folder-art", "tag-art", "no-art"}) {
            fs::create_directories(dir / ("music/" + std::string(folder)));
        }
        if (!run_ffmpeg({"-f", "lavfi", "-i", "testsrc=size=500x300", "-frames:v", "1",
                         dir / "music/folder-art/cover.jpg"}) ||
            !run_ffmpeg({"-f", "lavfi", "-i", "smptebars=size=300x600", "-frames:v", "1",
                         dir / "picture.jpg"})) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            std::string number = std::to_string(i + 1);
            for (const char* folder : {"folder-art", "tag-art", "no-art"}) {
                std::string picture = std::string(folder) == "tag-art" ? dir / "picture.jpg" : "";
                std::string path =
                    dir / ("music/" + std::string(folder) + "/0" + number + "-song.mp3");
                if (!make_tagged_tone(path, 4,
                                      {std::string("artist=") + folder, "album=Storm",
                                       "title=Song " + number, "track=" + number},
                                      picture)) {
                    return false;
                }
            }
        }
        return true;
    }
    // True while the program answers on the control channel.
    bool Alive() { return client.Command("liravaApp version").has_value(); }
};

TEST_F(ScreenStressTest, NextStormThenKeyStormLeaveItAliveAndExitEndsItCleanly) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(MakeLibrary());
    Start({"-i", "-p", "-s", dir / "music"});

    const auto storm_end = std::chrono::steady_clock::now() +
                           std::chrono::seconds(setting("LIRAVA_STRESS_SECONDS", 20));
    long nexts = 0;
    while (std::chrono::steady_clock::now() < storm_end) {
        ASSERT_EQ(Command("liravaApp next"), "OK\n") << "after " << nexts << " nexts\n"
                                                     << lirava->Output();
        ++nexts;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Keys go in bursts, as from a remote held down: a burst is sent whole
    // before its replies are read.
    constexpr int BURST = 10;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, std::size(STORM_KEYS) - 1);
    const long keys = setting("LIRAVA_STRESS_KEYS", 5000);
    for (long sent = 0; sent < keys; sent += BURST) {
        for (int i = 0; i < BURST; ++i) {
            ASSERT_TRUE(client.SendLine(std::string("cascade key ") + STORM_KEYS[pick(random)]));
        }
        // Now and then a song change lands among the keys (by key, whose
        // reply does not wait for the song to start).
        ASSERT_TRUE(client.SendLine("cascade key KEY_NEXT"));
        for (int i = 0; i <= BURST; ++i) {
            ASSERT_EQ(client.ReadReply(), "OK\n") << "burst from key " << sent << "\n"
                                                  << lirava->Output();
        }
    }
    ASSERT_TRUE(Alive()) << lirava->Output();

    client.SendLine("liravaApp exit");
    std::optional<int> code = lirava->WaitForExit();
    ASSERT_TRUE(code.has_value()) << lirava->Output();
    EXPECT_EQ(*code, 0) << lirava->Output();
}

}  // namespace
