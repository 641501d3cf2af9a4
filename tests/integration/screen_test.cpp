// The real program with its screen, drawn off screen (SDL_VIDEODRIVER=
// offscreen): golden screenshots of the main window, the keys and buttons
// driven through "cascade key", background mode twice, a missing font and
// missing images.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"
#include "tests/integration/golden.h"
#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ecp_client.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The status bar's elapsed time, which moves while a song plays.
constexpr CascadeRect TIME_AREA{700, 672, 580, 48};
// The progress bar, whose fill moves while a song plays and stands wherever
// the song was paused.
constexpr CascadeRect PROGRESS_BAR_AREA{55, 263, 555, 8};
constexpr CascadeRect STATUS_TEXT_AREA{15, 680, 300, 36};
constexpr CascadeRect SHUFFLE_ICON_AREA{500, 685, 40, 30};

// Makes `path`, a JPEG of ffmpeg's test picture `source` (with its size).
bool make_picture(const std::string& path, const std::string& source) {
    return run_ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", path});
}

// The index (0..5) of the button drawn with the focus, -1 when none or
// several are.
int focused_button(const std::string& png) {
    CascadeBitmap shot;
    if (!shot.CreateFromBitmapFile(png.c_str())) return -1;
    int found = -1;
    for (int i = 0; i < 6; ++i) {
        // Right of the label: the Shuffle and Repeat lamps sit at the left.
        uint32_t pixel = shot.GetPixel(40 + 160 * i + 128, 452 + 24);
        int red = static_cast<int>(pixel >> 24);
        int blue = static_cast<int>((pixel >> 8) & 0xff);
        if (red > blue + 60) {
            if (found >= 0) return -1;
            found = i;
        }
    }
    return found;
}

class ScreenTest : public ScreenFixture {
  protected:
    bool MakeSongs(const std::string& folder) {
        std::filesystem::create_directories(dir / folder);
        return make_tagged_tone(dir / (folder + "/a.mp3"), 30,
                                {"artist=The Testers", "title=First Light", "album=Golden Days",
                                 "date=1999", "track=7", "genre=Ambient"}) &&
               make_tagged_tone(dir / (folder + "/b.mp3"), 30,
                                {"artist=Second Band", "title=Evening", "album=Later On", "track=2",
                                 "genre=Jazz"});
    }
};

TEST_F(ScreenTest, GoldenEmptyLibraryStopped) {
    std::filesystem::create_directories(dir / "empty");
    Start({"-i", "-s", dir / "empty"});
    std::string failure = CompareWithGolden(Shot("empty"), "main-empty-stopped");
    EXPECT_EQ(failure, "");
}

TEST_F(ScreenTest, GoldenTaggedSongPlayingThenPausedWithShuffleAndRepeatToggled) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(MakeSongs("music"));
    // Files given with -f play at once, from the one-shot queue, repeat off;
    // shuffle is on (the settings' default) but leaves the one-shot queue in
    // its order.
    Start({"-f", dir / "music/a.mp3", "-f", dir / "music/b.mp3"});
    WaitForReply("liravaApp CurrentTitle",
                 [](const std::string& r) { return r == "First Light\n"; });
    EXPECT_EQ(CompareWithGolden(Shot("playing"), "main-playing-shuffle-on-repeat-off",
                                {TIME_AREA, PROGRESS_BAR_AREA}),
              "");

    EXPECT_EQ(Command("liravaApp pause"), "OK\n");
    for (const char* key : {"KEY_EAST", "KEY_EAST", "KEY_SELECT", "KEY_EAST", "KEY_SELECT"}) {
        Key(key);
    }
    // Paused, the bar keeps the type and the time (masked: where it stopped
    // varies, and so does the progress bar); the buttons' lamps and the icons
    // show the modes.
    EXPECT_EQ(CompareWithGolden(Shot("paused"), "main-paused-shuffle-off-repeat-on",
                                {TIME_AREA, PROGRESS_BAR_AREA}),
              "");

    // Save with an empty play queue says so in the status bar.
    for (const char* key : {"KEY_EAST", "KEY_EAST", "KEY_SELECT"}) Key(key);
    EXPECT_EQ(
        CompareWithGolden(Shot("saved"), "main-save-empty-queue", {TIME_AREA, PROGRESS_BAR_AREA}),
        "");
}

// The cover art of the song playing: a folder's cover.jpg, or the picture in
// the song's own tag when its folder has none; a 2:1 picture keeps its shape,
// with the frame's colour above and below it.
TEST_F(ScreenTest, GoldenCoverArtFromTheFolderAndFromTheTag) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::create_directories(dir / "folder");
    std::filesystem::create_directories(dir / "tagged");
    ASSERT_TRUE(make_picture(dir / "folder/cover.jpg", "testsrc=size=600x600"));
    ASSERT_TRUE(make_picture(dir / "picture.jpg", "smptebars=size=600x300"));
    ASSERT_TRUE(make_tagged_tone(dir / "folder/a.mp3", 30,
                                 {"artist=The Testers", "title=First Light", "album=Golden Days"}));
    ASSERT_TRUE(make_tagged_tone(dir / "tagged/b.mp3", 30,
                                 {"artist=Second Band", "title=Evening", "album=Later On"},
                                 dir / "picture.jpg"));
    Start({"-f", dir / "folder/a.mp3", "-f", dir / "tagged/b.mp3"});
    WaitForReply("liravaApp CurrentTitle",
                 [](const std::string& r) { return r == "First Light\n"; });
    EXPECT_EQ(Command("liravaApp pause"), "OK\n");
    EXPECT_EQ(ShotMatching("folder", "main-cover-from-folder", {TIME_AREA, PROGRESS_BAR_AREA}), "");

    EXPECT_EQ(Command("liravaApp next"), "OK\n");
    WaitForReply("liravaApp CurrentTitle", [](const std::string& r) { return r == "Evening\n"; });
    EXPECT_EQ(Command("liravaApp pause"), "OK\n");
    EXPECT_EQ(ShotMatching("tag", "main-cover-from-tag", {TIME_AREA, PROGRESS_BAR_AREA}), "");
}

// The status bar names the format in orange and, where the format gives one,
// the bitrate beside it; an Ogg Vorbis song has none to show.
TEST_F(ScreenTest, AFormatWithoutABitrateShowsNone) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(make_tone(
        dir / "song.ogg", 30,
        {"-metadata", "title=Ogg Song", "-metadata", "artist=A", "-metadata", "album=B"}));
    Start({"-f", dir / "song.ogg"});
    WaitForReply("liravaApp CurrentTitle", [](const std::string& r) { return r == "Ogg Song\n"; });
    std::string shot = Shot("ogg");
    EXPECT_GT(OrangePixels(shot, {325, 685, 55, 30}), 0) << "the format is named";
    EXPECT_EQ(OrangePixels(shot, {385, 685, 100, 30}), 0) << "no bitrate";
}

// Songs in Japanese with Korean, in Russian, in Arabic (right to left) and
// with emoji, Greek and Hebrew: every script is drawn, none as boxes.
TEST_F(ScreenTest, GoldenSongsInEveryScript) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Song {
        const char* artist;
        const char* title;
        const char* album;
    };
    const Song songs[] = {
        {"宇多田ヒカル", "花束を君に 한국어 노래", "中文专辑"},
        {"Земфира", "Хочешь?", "Прости меня моя любовь"},
        {"فيروز", "نسم علينا الهوى", "مرحبا بالعالم"},
        {"The Emoji Band 🎵😀", "Happy 🎶 Song ❤", "Ελληνικά שלום"},
    };
    std::vector<std::string> args;
    for (size_t i = 0; i < std::size(songs); ++i) {
        std::string path = dir / (std::to_string(i) + ".ogg");
        ASSERT_TRUE(make_tone(path, 30,
                              {"-metadata", std::string("artist=") + songs[i].artist, "-metadata",
                               std::string("title=") + songs[i].title, "-metadata",
                               std::string("album=") + songs[i].album}));
        args.insert(args.end(), {"-f", path});
    }
    Start(args);
    for (size_t i = 0; i < std::size(songs); i += 2) {
        if (i > 0) {
            EXPECT_EQ(Command("liravaApp next"), "OK\n");
            EXPECT_EQ(Command("liravaApp next"), "OK\n");
        }
        const std::string title = std::string(songs[i].title) + "\n";
        WaitForReply("liravaApp CurrentTitle", [&](const std::string& r) { return r == title; });
        EXPECT_EQ(Command("liravaApp pause"), "OK\n");
        const std::string golden =
            i == 0 ? "main-scripts-cjk-cyrillic" : "main-scripts-arabic-emoji";
        EXPECT_EQ(ShotMatching(golden, golden, {TIME_AREA, PROGRESS_BAR_AREA}), "");
        EXPECT_EQ(Command("liravaApp play"), "OK\n");
    }
}

TEST_F(ScreenTest, KeysMoveTheFocusAndDriveButtonsAndPlayback) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(MakeSongs("music"));
    Start({"-i", "-s", dir / "music"});
    std::string stopped = Shot("stopped");
    EXPECT_EQ(focused_button(stopped), 0);
    for (int i = 0; i < 3; ++i) Key("KEY_EAST");
    EXPECT_EQ(focused_button(Shot("east3")), 3);
    Key("KEY_WEST");
    EXPECT_EQ(focused_button(Shot("west")), 2);

    Key("KEY_SELECT");
    EXPECT_FALSE(SameArea(stopped, Shot("shuffle-on"), SHUFFLE_ICON_AREA));
    Key("KEY_SELECT");
    EXPECT_TRUE(SameArea(stopped, Shot("shuffle-off"), SHUFFLE_ICON_AREA));

    // Shuffle (on by default) off, so next and previous go in order.
    EXPECT_EQ(Command("liravaApp shuffle"), "OK\n");
    Key("KEY_PLAY");
    std::string first = WaitForReply("liravaApp CurrentFile",
                                     [](const std::string& r) { return r != "Player Stopped\n"; });
    EXPECT_FALSE(SameArea(stopped, Shot("playing"), STATUS_TEXT_AREA));
    Key("KEY_NEXT");
    WaitForReply("liravaApp CurrentFile", [&](const std::string& r) { return r != first; });
    Key("KEY_PREVIOUS");
    WaitForReply("liravaApp CurrentFile", [&](const std::string& r) { return r == first; });

    Key("KEY_PLAY");  // pause: the position stands still
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string held = Command("liravaApp PlaybackPosition");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Command("liravaApp PlaybackPosition"), held);
    Key("KEY_PLAY");  // and on again
    WaitForReply("liravaApp PlaybackPosition", [&](const std::string& r) { return r != held; });

    Key("KEY_EAST");
    Key("KEY_EAST");  // Stop
    EXPECT_EQ(focused_button(Shot("on-stop")), 4);
    Key("KEY_SELECT");
    EXPECT_TRUE(SameArea(stopped, Shot("stopped-again"), STATUS_TEXT_AREA))
        << "the status bar says Stopped again";

    Key("KEY_EXIT");
    std::optional<int> code = lirava->WaitForExit();
    ASSERT_TRUE(code.has_value()) << lirava->Output();
    EXPECT_EQ(*code, 0);
}

TEST_F(ScreenTest, BackgroundTwiceRemovesTheWindowAndBringsItBack) {
    std::filesystem::create_directories(dir / "empty");
    Start({"-i", "-s", dir / "empty"});
    std::string before = Shot("before");
    EXPECT_EQ(Command("liravaApp background"), "OK\n");
    EXPECT_EQ(Command("cascade key KEY_EAST"), "error: no window to take the key\n");
    CascadeBitmap blank;
    ASSERT_TRUE(blank.CreateFromBitmapFile(Shot("none").c_str()));
    EXPECT_EQ(blank.GetPixel(640, 360), 0x000000ffu) << "nothing on the screen";
    EXPECT_EQ(Command("liravaApp background"), "OK\n");
    EXPECT_EQ(CompareWithGolden(Shot("back"), "main-empty-stopped"), "");
    EXPECT_EQ(focused_button(Shot("back")), 0);
    // With its window back the program is out of background mode: the exit
    // key ends it.
    Key("KEY_EXIT");
    std::optional<int> code = lirava->WaitForExit();
    ASSERT_TRUE(code.has_value()) << lirava->Output();
    EXPECT_EQ(*code, 0) << lirava->Output();
}

TEST_F(ScreenTest, BadKeyNamesAndUnwritableScreenshotsAreRefused) {
    std::filesystem::create_directories(dir / "empty");
    Start({"-i", "-s", dir / "empty"});
    EXPECT_EQ(Command("cascade key KEY_NOPE").rfind("error: unknown key KEY_NOPE (KEY_SELECT", 0),
              0u);
    EXPECT_EQ(Command("cascade key"), "error: usage: cascade key KEY_NAME\n");
    EXPECT_EQ(Command("cascade screenshot"),
              "error: usage: cascade screenshot FILE.png [WIDTHxHEIGHT]\n");
    std::string missing = dir / "no-such-dir/shot.png";
    EXPECT_EQ(Command("cascade screenshot " + missing),
              "error: cannot write " + missing + ": No such file or directory\n");
    EXPECT_EQ(Command("cascade dance"), "Unknown cascade command: cascade dance\n");
    std::string spaced = dir / "a shot.png";
    EXPECT_EQ(Command("cascade screenshot " + spaced), "OK\n");
    EXPECT_TRUE(std::filesystem::exists(spaced));
}

TEST_F(ScreenTest, AMissingFontIsAClearStartUpError) {
    LiravaProcess process({"-i", "-n"}, {"CASCADE_SYSTEM_FONT=" + (dir / "missing.ttf")});
    std::optional<int> code = process.WaitForExit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 3);
    EXPECT_NE(process.Output().find("cannot bring up the main window: the system font " +
                                    (dir / "missing.ttf") +
                                    " cannot be opened; install the package fonts-dejavu-core"),
              std::string::npos)
        << process.Output();
}

TEST_F(ScreenTest, MissingImagesLeaveTheirAreasUnpainted) {
    // The program copied where no images/ lies beside it.
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(LIRAVA_BINARY, dir / "bin/lirava");
    std::filesystem::permissions(dir / "bin/lirava", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir / "empty");
    ChildProcess process;
    ASSERT_TRUE(process.Start(
        {dir / "bin/lirava", "-i", "-s", dir / "empty"},
        CleanEnvironmentWith({"CASCADE_HOME=" + (dir / "home"), "CASCADE_ECP_PORT=0",
                              "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=offscreen"})));
    ASSERT_TRUE(process.WaitForLine("^After loading all songs")) << process.Output();
    std::optional<std::string> line = process.WaitForLine("Control channel listening on port");
    ASSERT_TRUE(line.has_value());
    ASSERT_TRUE(client.Connect(static_cast<uint16_t>(std::stoul(line->substr(line->rfind(' '))))));
    CascadeBitmap shot;
    ASSERT_TRUE(shot.CreateFromBitmapFile(Shot("bare").c_str()));
    EXPECT_EQ(shot.GetPixel(5, 5), 0x000000ffu) << "no background image: black";
    EXPECT_EQ(Command("liravaApp count"), "0\n") << "and the program goes on";
}

}  // namespace
