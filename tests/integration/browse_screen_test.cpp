// The browse and edit windows in the real program, drawn off screen and
// driven by "cascade key": golden screenshots of a menu, an album and the
// edit dialog; queueing songs and a category, the play key, and the edit
// dialog's actions, with the play queue read back through the main window's
// Save button (an M3U export) after each. Rows too long for the list end in
// "...", and the song playing is marked in both lists and described by the
// song information.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/golden.h"
#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ecp_client.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

class BrowseScreenTest : public ScreenFixture {
  protected:
    void SetUp() override {
        if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
        std::filesystem::create_directories(dir / "music");
        const std::vector<std::vector<std::string>> songs = {
            {"artist=The Testers", "title=First Light", "album=Golden Days", "track=1",
             "genre=Ambient", "date=1999"},
            {"artist=The Testers", "title=Second Wind", "album=Golden Days", "track=2",
             "genre=Ambient", "date=1999"},
            {"artist=Second Band", "title=Evening", "album=Later On", "track=1", "genre=Jazz"}};
        for (size_t i = 0; i < songs.size(); ++i) {
            ASSERT_TRUE(
                make_tagged_tone(dir / ("music/" + std::to_string(i) + ".mp3"), 30, songs[i]));
        }
        Start({"-i", "-s", dir / "music"});
    }
    // With the focus on the main window's Browse button: presses Save and
    // returns the file names the exported play queue lists (none when the
    // queue is empty and nothing is written); the focus goes back to Browse.
    std::vector<std::string> SavedPlayQueue() {
        Keys({"KEY_EAST", "KEY_EAST", "KEY_EAST", "KEY_EAST", "KEY_EAST", "KEY_SELECT"});
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(lirava->home())) {
            std::string file = entry.path().filename();
            if (file.rfind("lirava_playlist", 0) != 0) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line[0] != '#') {
                    names.push_back(std::filesystem::path(line).filename());
                }
            }
            std::filesystem::remove(entry.path());
        }
        Keys({"KEY_WEST", "KEY_WEST", "KEY_WEST", "KEY_WEST", "KEY_WEST"});
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(BrowseScreenTest, BrowseQueuePlayAndEditThePlayQueue) {
    // Music Library lists the menus newest first: All Tracks,
    // Genre/Artist/Album, Artist/Album, Playlists.
    Keys({"KEY_SELECT", "KEY_SOUTH", "KEY_SOUTH", "KEY_EAST"});
    EXPECT_EQ(CompareWithGolden(Shot("artists"), "browse-artist-album-menu"), "");

    // Into The Testers, its album; select both songs.
    Keys({"KEY_SOUTH", "KEY_EAST", "KEY_EAST", "KEY_SELECT", "KEY_SOUTH", "KEY_SELECT"});
    EXPECT_EQ(CompareWithGolden(Shot("album"), "browse-album-two-queued"), "");

    // The play key plays the selected song at once.
    Keys({"KEY_PLAY"});
    std::string title;
    for (int i = 0; i < 100 && title != "Second Wind"; ++i) {
        std::string reply = Command("liravaApp info");
        size_t at = reply.find("Second Wind");
        if (at != std::string::npos) title = "Second Wind";
        if (title.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(title, "Second Wind") << Command("liravaApp info");
    EXPECT_EQ(Command("liravaApp stop"), "OK\n");

    // Back to the artists; select Second Band as a whole; back to the main window.
    Keys({"KEY_WEST", "KEY_WEST", "KEY_NORTH", "KEY_SELECT", "KEY_WEST", "KEY_WEST"});
    EXPECT_EQ(SavedPlayQueue(), (Names{"0.mp3", "1.mp3", "2.mp3"}));

    // The edit window with its dialog open on the first entry.
    Keys({"KEY_EAST", "KEY_SELECT", "KEY_SELECT"});
    EXPECT_EQ(CompareWithGolden(Shot("edit"), "edit-dialog-open"), "");
    Keys({"KEY_SOUTH", "KEY_SOUTH", "KEY_SELECT", "KEY_WEST"});  // Move down
    EXPECT_EQ(SavedPlayQueue(), (Names{"1.mp3", "0.mp3", "2.mp3"}));

    Keys({"KEY_EAST", "KEY_SELECT", "KEY_SOUTH", "KEY_SOUTH"});   // to Second Band
    Keys({"KEY_SELECT", "KEY_SOUTH", "KEY_SELECT", "KEY_WEST"});  // Move up
    EXPECT_EQ(SavedPlayQueue(), (Names{"1.mp3", "2.mp3", "0.mp3"}));

    Keys({"KEY_EAST", "KEY_SELECT", "KEY_SELECT", "KEY_SELECT", "KEY_WEST"});  // Delete the first
    EXPECT_EQ(SavedPlayQueue(), (Names{"2.mp3", "0.mp3"}));

    // Clear All from inside the Second Band category: the chain closes.
    Keys({"KEY_EAST", "KEY_SELECT", "KEY_EAST", "KEY_SELECT", "KEY_SOUTH", "KEY_SOUTH", "KEY_SOUTH",
          "KEY_SOUTH", "KEY_SELECT"});
    EXPECT_EQ(SavedPlayQueue(), Names{});
    Keys({"KEY_EAST", "KEY_SELECT"});  // the edit window opens again, empty
    Keys({"KEY_WEST"});
    EXPECT_EQ(Command("liravaApp version").find("Lirava"), 1u) << "still running";
}

// Songs whose "Artist / Title" rows are too wide for the list, one in
// accented letters.
class PlayingMarkScreenTest : public ScreenFixture {
  protected:
    void SetUp() override {
        if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
        std::filesystem::create_directories(dir / "music");
        const std::vector<std::vector<std::string>> songs = {
            {"artist=The Extraordinarily Long-Named Symphonic Orchestra of Everywhere",
             "title=An Overture Whose Title Runs Far Past the Edge of Any Row", "album=Golden Days",
             "track=1", "genre=Classical", "date=2001"},
            {"artist=Björk", "title=Jóga", "album=Homogenic", "track=2", "genre=Electronic",
             "date=1997"},
            {"artist=The Testers", "title=Second Wind", "album=Golden Days", "track=3",
             "genre=Ambient", "date=1999"}};
        for (size_t i = 0; i < songs.size(); ++i) {
            ASSERT_TRUE(
                make_tagged_tone(dir / ("music/" + std::to_string(i) + ".mp3"), 30, songs[i]));
        }
        Start({"-i", "-s", dir / "music"});
    }
};

// The main window's elapsed time and progress bar, which move while a song
// plays.
constexpr CascadeRect TIME_AREA{700, 672, 580, 48};
constexpr CascadeRect PROGRESS_BAR_AREA{55, 263, 555, 8};
// The second row's mark, left of its text.
constexpr CascadeRect SECOND_ROW_MARK{107, 115, 30, 38};

TEST_F(PlayingMarkScreenTest, GoldenLongRowsThePlayingSongInBrowseEditAndInformationAndASave) {
    // Shuffle off, so the play queue plays in its order.
    Keys({"KEY_EAST", "KEY_EAST", "KEY_SELECT", "KEY_WEST", "KEY_WEST"});
    // All Tracks, sorted: Björk, the long row, The Testers. The play key
    // plays the long one; the selection moves on, and the mark stays with
    // the song.
    Keys({"KEY_SELECT", "KEY_EAST", "KEY_SOUTH", "KEY_PLAY"});
    WaitForReply("liravaApp CurrentTitle",
                 [](const std::string& r) { return r.rfind("An Overture", 0) == 0; });
    Keys({"KEY_SOUTH"});
    EXPECT_EQ(ShotMatching("browse", "browse-long-rows-playing"), "");

    // Stopped, the open list loses its mark at the screen's next refresh,
    // with no key.
    const std::string playing = Shot("playing");
    EXPECT_EQ(Command("liravaApp stop"), "OK\n");
    bool unmarked = false;
    for (int i = 0; i < 50 && !unmarked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        unmarked = !SameArea(playing, Shot("stopped"), SECOND_ROW_MARK);
    }
    EXPECT_TRUE(unmarked) << "the mark went with the song";

    // Björk and The Testers into the play queue, which then plays from its
    // first entry; the edit list marks it under the selection.
    Keys({"KEY_NORTH", "KEY_NORTH", "KEY_SELECT", "KEY_SOUTH", "KEY_SOUTH", "KEY_SELECT",
          "KEY_WEST", "KEY_WEST"});
    EXPECT_EQ(Command("liravaApp play"), "OK\n");
    WaitForReply("liravaApp CurrentTitle", [](const std::string& r) { return r == "Jóga\n"; });
    Keys({"KEY_EAST", "KEY_SELECT"});
    EXPECT_EQ(ShotMatching("edit", "edit-playing-mark"), "");

    // Its information: the length, format and bitrate of what plays.
    Keys({"KEY_INFO"});
    EXPECT_EQ(ShotMatching("info", "song-info-playing"), "");

    // Back in the main window, Save writes the play queue and names the file
    // (its folder, the test's own, is cut off with "...").
    Keys({"KEY_WEST", "KEY_WEST", "KEY_EAST", "KEY_EAST", "KEY_EAST", "KEY_EAST", "KEY_EAST",
          "KEY_SELECT"});
    EXPECT_EQ(ShotMatching("saved", "main-save-playing", {TIME_AREA, PROGRESS_BAR_AREA}), "");
    EXPECT_EQ(Command("liravaApp version").find("Lirava"), 1u) << "still running";
}

}  // namespace
