// The song information and about windows inside the program's own layers: a
// golden picture of a song with its cover art, decoded once off the framework
// thread (and dropped when the window closes first), the keys that close both
// windows and those that do not, the scan line, and the main window's info
// key.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/lirava.h"
#include "library/library_text.h"
#include "platform/core/run_loop.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"
#include "tests/integration/golden.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/about.h"
#include "ui/song_info.h"
#include "ui/window.h"

namespace {

constexpr CascadeRect ART_AREA{659, 76, 327, 327};
constexpr CascadeRect PLAYED_VALUE_AREA{134, 320, 476, 29};

// A window that opens the information windows as the program's windows do:
// it gives each the screen on plane 2, is its parent, and deletes it when it
// gets the focus back.
class Opener : public CascadeWindow {
  public:
    template <typename Window, typename... Args>
    Window* open(Args&&... args) {
        auto window = std::make_unique<Window>(std::forward<Args>(args)...);
        Window* shown = window.get();
        window->d_parent = this;
        window->SetRectAbsolute(CascadeScreen().GetRect());
        child = std::move(window);
        shown->Materialize(2);
        return shown;
    }

    std::unique_ptr<CascadeWindow> child;
    int focus_returns = 0;

  protected:
    void OnSetFocus() override {
        ++focus_returns;
        child.reset();
    }
};

class InfoWindowsTest : public testing::Test {
  protected:
    InfoWindowsTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        app.d_image_dir = CascadeString(LIRAVA_SOURCE_DIR "/images/");
        app.d_cover_art.set_image_dir(app.d_image_dir.c_str());
        app.d_root_q = queues.add("Music Library", QUEUE_REPEAT);
        app.d_play_q = queues.add("Now Playing", QUEUE_REPEAT);
        app.d_once_q = queues.add("Command Line", QUEUE_ONCE);
        opener.SetRectAbsolute(CascadeScreen().GetRect());
        opener.Materialize(1);
        opener.SetFocus(true);
        opener.focus_returns = 0;
    }
    // A cover still being decoded reads the song's record: the decode ends
    // before the queues go.
    ~InfoWindowsTest() override { app.d_slow_work.finish(); }

    // A song of the library at DIR/Artist/Album/song.mp3: track 7, played
    // three times; a cover.jpg beside it when `with_cover`.
    _obj_info* add_song(bool with_cover) {
        std::string song = dir / "Artist/Album/song.mp3";
        dir.write_file("Artist/Album/song.mp3", "");
        if (with_cover) {
            JpegPicture picture;
            picture.width = picture.height = 327;
            picture.colour = [](int x, int y) {
                return static_cast<uint32_t>((x * 255 / 326) << 16 | (y * 255 / 326) << 8 | 0x60);
            };
            dir.write_file("Artist/Album/cover.jpg", write_jpeg(picture));
        }
        _obj_info* info = app.d_root_q->alloc_song_info(song.c_str());
        info->artist = pool_text("The Testers");
        info->album = pool_text("Golden Days");
        info->title = pool_text("First Light");
        info->genre = pool_text("Ambient");
        info->year = pool_text("1999");
        info->track = 3 * TRACK_PLAY_COUNT_ONE + 7;
        LiravaCoverArt::locate((dir / "Artist/Album").c_str(), info);
        return info;
    }

    std::string Shot(const std::string& name) {
        std::string path = dir / (name + ".png");
        std::string error;
        EXPECT_TRUE(app.GetDisplay().SaveScreenshot(path, error)) << error;
        return path;
    }
    CascadeWindow* focus() { return app.GetDisplay().GetFocus(); }
    void press(unsigned long key) { app.GetDisplay().InjectKey(key); }
    // Runs the run loop until the slow work posted so far has ended and what
    // it posted back has run; the loop then ends for good.
    void finish_slow_work() {
        RunLoop& loop = app.GetRunLoop();
        app.d_slow_work.post([&loop] { loop.Post([&loop] { loop.Quit(); }); });
        loop.Run();
    }

    LiravaApp app;
    LiravaQueueOwner queues;
    TempDir dir;
    Opener opener;
};

TEST_F(InfoWindowsTest, GoldenSongWithItsCoverArtDecodedOnce) {
    _obj_info* song = add_song(true);
    ASSERT_EQ(song->flags & SONG_ART_FILE_MASK, 1u << SONG_ART_FILE_SHIFT) << "cover.jpg found";
    LiravaSongInfo* info = opener.open<LiravaSongInfo>(app.GetDisplay(), app, song);
    EXPECT_EQ(focus(), info);
    EXPECT_FALSE(info->cover_shown()) << "the window opens before its cover is decoded";
    finish_slow_work();
    EXPECT_TRUE(info->cover_shown());
    std::string first = Shot("song-info");
    // Track 7 and Played 3 from the one track word; the folder's cover.
    EXPECT_EQ(CompareWithGolden(first, "song-info-cover-from-folder"), "");

    // Repaints show the record as it is now but never load the art again: with
    // the file gone the picture stays.
    std::filesystem::remove(dir / "Artist/Album/cover.jpg");
    song->track += TRACK_PLAY_COUNT_ONE;
    std::string again = Shot("song-info-again");
    EXPECT_TRUE(SameArea(first, again, ART_AREA));
    EXPECT_FALSE(SameArea(first, again, PLAYED_VALUE_AREA)) << "Played: 4 now";
}

TEST_F(InfoWindowsTest, ASongWithoutArtShowsTheDefaultPictureAndEmptyTexts) {
    _obj_info* song = add_song(false);
    song->genre = nullptr;
    song->year = nullptr;
    opener.open<LiravaSongInfo>(app.GetDisplay(), app, song);
    finish_slow_work();
    std::string shot = Shot("no-art");
    CascadeBitmap picture;
    ASSERT_TRUE(picture.CreateFromBitmapFile(shot.c_str()));
    CascadeBitmap no_cover;
    ASSERT_TRUE(no_cover.CreateFromBitmapFile(LIRAVA_SOURCE_DIR "/images/no_cover.png"));
    EXPECT_EQ(picture.GetPixel(659 + 160, 76 + 160), no_cover.GetPixel(160, 160));
}

TEST_F(InfoWindowsTest, ClosingBeforeTheCoverIsDecodedDropsThePicture) {
    _obj_info* song = add_song(true);
    opener.open<LiravaSongInfo>(app.GetDisplay(), app, song);
    press(KEY_EXIT);
    ASSERT_EQ(opener.child, nullptr) << "deleted by its opener";
    finish_slow_work();
    EXPECT_EQ(focus(), &opener);
}

TEST_F(InfoWindowsTest, EveryKeyTheArrowsTooClosesBothAndHandsTheFocusBack) {
    _obj_info* song = add_song(false);
    for (unsigned long key : {KEY_SELECT, KEY_PLAY, KEY_STOP, KEY_NEXT, KEY_MENU, KEY_INFO,
                              KEY_EXIT, KEY_ZOOM_IN, KEY_NORTH, KEY_SOUTH, KEY_WEST, KEY_EAST}) {
        for (bool about : {false, true}) {
            CascadeWindow* shown =
                about ? static_cast<CascadeWindow*>(opener.open<LiravaAbout>(app.GetDisplay(), app))
                      : opener.open<LiravaSongInfo>(app.GetDisplay(), app, song);
            ASSERT_EQ(focus(), shown);
            int returns = opener.focus_returns;
            press(key);
            EXPECT_EQ(opener.focus_returns, returns + 1) << std::hex << key;
            EXPECT_EQ(opener.child, nullptr) << "deleted by its opener";
            EXPECT_EQ(focus(), &opener);
        }
    }
    EXPECT_FALSE(app.GetRunLoop().IsQuitting()) << "the exit key closed only the window";
}

TEST_F(InfoWindowsTest, ScanLineCountsWhileScanningAndSumsUpAfter) {
    for (int i = 0; i < 5; ++i) {
        app.d_root_q->alloc_song_info(("/m/" + std::to_string(i) + ".mp3").c_str());
    }
    app.d_root_q->d_num_bad_tags = 2;
    app.set_state(STATE_SCANNING);
    EXPECT_EQ(LiravaAbout::scan_progress(app).str(), "Scanning for music files (5)");
    app.clear_state(STATE_SCANNING);
    EXPECT_EQ(LiravaAbout::scan_progress(app).str(), "Indexed 5/7 songs");
}

class MainWindowInfoKeyTest : public InfoWindowsTest {
  protected:
    MainWindowInfoKeyTest() {
        window = std::make_unique<LiravaWindow>(app.GetDisplay(), app);
        window->SetRectAbsolute(CascadeScreen().GetRect());
        window->Materialize(1);
    }
    CascadeWindow* browse_button() { return window->GetChildren().at(0); }

    std::unique_ptr<LiravaWindow> window;
};

TEST_F(MainWindowInfoKeyTest, InfoOpensTheAboutWindowOnceAndAnyKeyClosesIt) {
    ASSERT_EQ(focus(), browse_button());
    press(KEY_INFO);
    LiravaAbout* about = dynamic_cast<LiravaAbout*>(focus());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetPlane(), 2);
    EXPECT_EQ(about->d_parent, window.get());

    // An info key that still reaches the main window opens no second one.
    browse_button()->SetFocus(true);
    unsigned long level = LiravaDebug::debug_flag;
    LiravaDebug::debug_flag = 9;
    testing::internal::CaptureStdout();
    press(KEY_INFO);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LiravaWindow: INFO Button pressed to quick!\n");
    LiravaDebug::debug_flag = level;
    EXPECT_EQ(focus(), browse_button());
    EXPECT_TRUE(about->IsMaterialized());

    about->SetFocus(true);
    press(KEY_PLAY);
    EXPECT_EQ(focus(), browse_button());
    EXPECT_FALSE(app.is_state(STATE_PLAY)) << "the key went to the about window only";
    press(KEY_INFO);
    EXPECT_NE(dynamic_cast<LiravaAbout*>(focus()), nullptr) << "and it opens again";
}

TEST_F(MainWindowInfoKeyTest, DeletingTheMainWindowTakesAnOpenAboutWindowWithIt) {
    press(KEY_INFO);
    ASSERT_NE(dynamic_cast<LiravaAbout*>(focus()), nullptr);
    window.reset();  // as the remote command "background" does
    press(KEY_SELECT);
    EXPECT_EQ(focus(), nullptr);
}

}  // namespace
