// The browse and edit windows in the real program, drawn off screen and
// driven by "cascade key": golden screenshots of a menu, an album and the
// edit dialog; queueing songs and a category, the play key, and the edit
// dialog's actions, with the play queue read back through the main window's
// Save button (an M3U export) after each.

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
