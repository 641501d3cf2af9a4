// The main window and its buttons inside the program's own layers: the
// buttons' initial states and ids, the focus along the row, the buttons'
// actions, and the status bar's texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/lirava.h"
#include "library/library_text.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"
#include "tests/support/temp_dir.h"
#include "ui/buttons.h"
#include "ui/window.h"

namespace {

// Drives a real main window with injected keys and reads the outcome back from the focus, the
// application's state word and fields, and the texts the window builds. The fixture makes the
// queues first, then the window, and shows it on plane 1, so a test starts with the focus on the
// first button and can press keys at once. Keys go to whatever holds the focus, so tests that act
// on a button first walk the row to it. The button and track line tests need no window and run
// without the fixture.
class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        app.d_image_dir = CascadeString(LIRAVA_SOURCE_DIR "/images/");
        app.d_root_q = queues.add("Music Library", QUEUE_REPEAT);
        app.d_play_q = queues.add("Now Playing", QUEUE_REPEAT);
        app.d_once_q = queues.add("Command Line", QUEUE_ONCE);
        app.d_play_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        window = std::make_unique<LiravaWindow>(app.GetDisplay(), app);
        window->SetRectAbsolute(CascadeScreen().GetRect());
        window->Materialize(1);
    }

    // The index is the child's place in the row, counted from 0 on the left. The cast gives null
    // for a child of another type, so the first test checks the result before using it.
    LiravaButton* button(size_t index) {
        return dynamic_cast<LiravaButton*>(window->GetChildren().at(index));
    }
    CascadeWindow* focus() { return app.GetDisplay().GetFocus(); }
    void press(unsigned long key) { app.GetDisplay().InjectKey(key); }

    // Members are destroyed in reverse order, so the window goes first, while the queues and the
    // application it was built on still exist.
    LiravaApp app;
    LiravaQueueOwner queues;
    std::unique_ptr<LiravaWindow> window;
};

TEST_F(MainWindowTest, SixButtonsInStateZeroWithTheirLabelsIdsAndPlaces) {
    const char* labels[] = {"Browse", "Edit", "Shuffle", "Repeat", "Stop", "Save"};
    ASSERT_EQ(window->GetChildren().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        LiravaButton* b = button(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetText().str(), labels[i]);
        EXPECT_EQ(b->get_id(), i);
        EXPECT_EQ(b->GetState(), 0);
        CascadeRect rect = b->GetRectAbsolute();
        // Buttons start 160 apart and are 143 wide, which leaves a gap of 17. The last one, index
        // 5, starts at 840 and ends at 983.
        EXPECT_EQ(rect.x, 40 + 160 * static_cast<int>(i));
        EXPECT_EQ(rect.y, 452);
        EXPECT_EQ(rect.width, 143);
        EXPECT_EQ(rect.height, 49);
        ASSERT_NE(b->CurrentBitmap(), nullptr);
        EXPECT_FALSE(b->CurrentBitmap()->IsEmpty()) << labels[i] << " has its face";
    }
}

TEST(LiravaButtonTest, IdsAndCheckBoxStates) {
    LiravaButton plain(CascadeString(), "x");
    // The counter is an int on purpose: an unsigned char would wrap from 255 to 0 and the loop
    // would never end.
    for (int id = 0; id <= 255; ++id) {
        plain.setup(static_cast<unsigned char>(id));
        EXPECT_EQ(plain.get_id(), id);
    }
    LiravaCheckButton box{CascadeString()};
    EXPECT_EQ(box.GetState(), 0);
    EXPECT_TRUE(box.GetText().IsEmpty());
    // The pointer is kept, not the pixels: clearing the box must bring back the very same bitmap
    // object.
    const CascadeBitmap* unchecked = box.CurrentBitmap();
    box.ToggleState();
    EXPECT_NE(box.GetState(), 0);
    EXPECT_NE(box.CurrentBitmap(), unchecked) << "a checked box shows its checked picture";
    box.SetState(0);
    EXPECT_EQ(box.GetState(), 0);
    EXPECT_EQ(box.CurrentBitmap(), unchecked);
}

TEST_F(MainWindowTest, FocusStartsOnBrowseAndTheArrowsWalkTheRow) {
    EXPECT_EQ(focus(), button(0));
    press(KEY_WEST);
    EXPECT_EQ(focus(), button(0)) << "nothing left of Browse: the window takes the key";
    for (size_t i = 1; i < 6; ++i) {
        press(KEY_EAST);
        EXPECT_EQ(focus(), button(i));
    }
    press(KEY_EAST);
    press(KEY_NORTH);
    press(KEY_SOUTH);
    // The row does not wrap round from Save to Browse, and the vertical arrows leave the focus
    // where it is.
    EXPECT_EQ(focus(), button(5));
    press(KEY_WEST);
    EXPECT_EQ(focus(), button(4));
}

TEST_F(MainWindowTest, ShuffleRepeatAndStopActOnEveryPress) {
    // Playing is set up front so that the Stop press at the end has a state to change.
    app.set_state(STATE_PLAY);
    press(KEY_EAST);
    press(KEY_EAST);
    ASSERT_EQ(focus(), button(2));
    EXPECT_EQ(app.d_shuffle, 0);
    press(KEY_SELECT);
    EXPECT_EQ(app.d_shuffle, 1);
    EXPECT_EQ(button(2)->GetState(), 1);
    press(KEY_SELECT);
    EXPECT_EQ(app.d_shuffle, 0) << "the second press acts too (state back to 0)";

    press(KEY_EAST);
    // The fixture does not fix the repeat setting, so the expected value follows from the one
    // found: nonzero turns to 0, and 0 turns to 1.
    long repeat = app.d_repeat;
    press(KEY_SELECT);
    EXPECT_EQ(app.d_repeat, repeat ? 0 : 1);

    press(KEY_EAST);
    // Moving the focus onto Stop must not stop anything; only the select key does.
    EXPECT_TRUE(app.is_state(STATE_PLAY));
    press(KEY_SELECT);
    EXPECT_TRUE(app.is_state(STATE_STOP));
    EXPECT_FALSE(app.is_state(STATE_PLAY));
}

TEST_F(MainWindowTest, SaveExportsThePlayQueue) {
    TempDir dir;
    std::string path = dir / "saved.m3u";
    // Allocated with strdup because the test releases it with free below.
    app.d_playlist_path = strdup(path.c_str());
    _obj_info* info = app.d_play_q->alloc_song_info("/m/a.mp3");
    info->artist = pool_text("Abba");
    info->album = pool_text("Gold");
    info->title = pool_text("Waterloo");
    // Held in milliseconds: 165000 comes out as 165 seconds in the #EXTINF line.
    info->duration = 165000;
    app.d_play_q->add_child_node(info, nullptr);
    for (int i = 0; i < 5; ++i) press(KEY_EAST);
    ASSERT_EQ(focus(), button(5));
    testing::internal::CaptureStdout();
    press(KEY_SELECT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LiravaWindow: Save Button pressed\n");
    EXPECT_EQ(read_file(path), "#EXTM3U\n#EXTINF:165,Abba/Gold - Waterloo\n/m/a.mp3\n");
    free(app.d_playlist_path);
    // Cleared after the free so that the application, which outlives this test body, keeps no
    // pointer to released memory.
    app.d_playlist_path = nullptr;
}

TEST_F(MainWindowTest, PlaybackKeysSteerTheStateWord) {
    struct Case {
        unsigned long key;
        unsigned long before;
        unsigned long after;
    } cases[] = {
        {KEY_PLAY, STATE_STOP, STATE_PLAY},  {KEY_PLAY, STATE_PLAY, STATE_PAUSE},
        {KEY_PLAY, STATE_PAUSE, STATE_PLAY}, {KEY_STOP, STATE_PLAY, STATE_STOP},
        {KEY_NEXT, STATE_PLAY, STATE_NEXT},  {KEY_PREVIOUS, STATE_PLAY, STATE_PREVIOUS},
        {KEY_MENU, STATE_PLAY, STATE_PLAY},  {KEY_INFO, STATE_STOP, STATE_STOP},
    };
    // Nothing is cleared between rounds, so a case relies on set_state replacing the player state
    // left by the one before. The menu and info keys stand last because the menu key opens a
    // window that takes the focus: a playback key after it would reach that window instead of this
    // one.
    for (const Case& c : cases) {
        app.set_state(c.before);
        press(c.key);
        EXPECT_EQ(app.state() & STATE_PLAYER_MASK, c.after) << std::hex << c.key;
    }
}

TEST_F(MainWindowTest, StatusTexts) {
    // A playback result takes the place of the whole state text: 12 while stopped and scanning
    // gives only the error, without the scanning suffix. Result 3 is the exception in this table
    // and leaves "Stopped" standing.
    struct Case {
        unsigned long state;
        long playback_result;
        const char* text;
    } cases[] = {
        {STATE_STOP, 0, "Stopped"},
        {STATE_STOP | STATE_SCANNING, 0, "Stopped (scanning)"},
        {STATE_PLAY | STATE_SCANNING, 0, "Playing (scanning)"},
        {STATE_PAUSE, 0, "Paused"},
        {STATE_NEXT, 0, "Next song"},
        {STATE_PREVIOUS, 0, "Previous song"},
        {0, 0, ""},
        {STATE_STOP | STATE_SCANNING, 12, "Error reading stream"},
        {STATE_PLAY, 2, "Unknown playback error"},
        {STATE_STOP, 4, "Unsupported sample rate"},
        {STATE_STOP, 10, "Unknown audio format"},
        {STATE_STOP, 14, "Audio device failure"},
        {STATE_STOP, 15, "Audio device unavailable"},
        {STATE_STOP, 3, "Stopped"},
    };
    for (const Case& c : cases) {
        // Drops every bit first, or the scanning flag of one case would add its suffix to the
        // next.
        app.clear_state(~0ul);
        app.set_state(c.state);
        app.d_playback_result = c.playback_result;
        EXPECT_EQ(window->status_text().str(), c.text) << std::hex << c.state;
    }
}

TEST(TrackLineTest, WithAndWithoutAYear) {
    EXPECT_EQ(LiravaWindow::track_line("1999", 7).str(), "(1999)    Track: 7");
    // Ten blanks stand in for "(1999)" and its four spaces, so "Track:" begins at the same
    // character with or without a year. A null year and an empty one count alike.
    EXPECT_EQ(LiravaWindow::track_line(nullptr, 12).str(), "          Track: 12");
    EXPECT_EQ(LiravaWindow::track_line("", 3).str(), "          Track: 3");
    // 0x30007 holds a play count of 3 above the low 16 bits and track 7 in them.
    EXPECT_EQ(LiravaWindow::track_line("1999", 0x30007).str(), "(1999)    Track: 7")
        << "the play count in the high bits is not the track";
    // Far longer than a real year, to show that the line grows with its text and is not cut at a
    // fixed length.
    std::string long_year(5000, '9');
    EXPECT_EQ(LiravaWindow::track_line(long_year.c_str(), 1).str(),
              "(" + long_year + ")    Track: 1");
}

TEST_F(MainWindowTest, ExitKeyEndsTheProgramUnlessInBackground) {
    app.d_background = 1;
    press(KEY_EXIT);
    EXPECT_FALSE(window->IsMaterialized());
    EXPECT_FALSE(app.GetRunLoop().IsQuitting()) << "background mode goes on";
    // The first exit key took the window off the screen, so it must be shown again to receive the
    // second.
    window->Materialize(1);
    app.d_background = 0;
    press(KEY_EXIT);
    EXPECT_TRUE(app.GetRunLoop().IsQuitting());
}

}  // namespace
