// The options window inside the program's own layers: the boxes mirror the
// saved settings, every label fits its box, the menu key opens the window and
// the exit key closes it, Save Settings stores the boxes and a directory
// chosen in the browser, and the browser's keys.

#include "ui/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/lirava.h"
#include "library/library_text.h"
#include "platform/gfx/cascade_dir_browser.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"
#include "platform/gfx/cascade_widget.h"
#include "tests/support/temp_dir.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

// Where the box images end: the text must begin right of it.
constexpr int BOX_IMAGE_WIDTH = 40;
// Room left at the right edge of a box or button.
constexpr int EDGE = 4;

// Opens the options window from the main window with the menu key and follows settings from the
// configuration in memory to the boxes and, on Save, to the store and back. The store lives in a
// temporary home directory, so a test neither sees nor changes the user's own settings. Most tests
// walk the widgets with arrow keys from the Scan button, where the focus starts, so their key
// sequences depend on the layout. The scan report is checked from queue counts alone, and the
// directory browser also runs by itself with a callback that records its answer.
class OptionsWindowTest : public testing::Test {
  protected:
    OptionsWindowTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Must come before lirava_settings() below, which reads the store.
        setenv("CASCADE_HOME", home.path().c_str(), 1);
        app.d_image_dir = CascadeString(LIRAVA_SOURCE_DIR "/images/");
        app.d_root_q = queues.add("Music Library", QUEUE_REPEAT);
        app.d_play_q = queues.add("Now Playing", QUEUE_REPEAT);
        app.d_once_q = queues.add("Command Line", QUEUE_ONCE);
        app.lirava_settings();
        // Set after the settings are read, since reading them overwrites these fields. One switch
        // starts on and the other off, so tests can tell both ways of toggling.
        app.d_cfg.repeat = 1;
        app.d_cfg.shuffle = 0;
        screen.setup_fonts();
        window = std::make_unique<LiravaWindow>(app.GetDisplay(), app);
        window->SetRectAbsolute(CascadeScreen().GetRect());
        window->Materialize(1);
    }
    // The window is deleted by hand so that the scan path is dropped only after the window is
    // gone.
    ~OptionsWindowTest() override {
        window.reset();
        app.clear_scan_path();
    }

    CascadeWindow* focus() { return app.GetDisplay().GetFocus(); }
    void press(unsigned long key) { app.GetDisplay().InjectKey(key); }
    // Needs the main window, or a button of it, to have the focus. If the options window is
    // already open, the menu key closes it and the result is null.
    LiravaOptions* open() {
        press(KEY_MENU);
        return window->options();
    }

    // Declared first, so it is destroyed last: the directory with the settings outlives the
    // application and the window.
    TempDir home;
    LiravaApp app;
    LiravaQueueOwner queues;
    LiravaScreen screen{app};
    std::unique_ptr<LiravaWindow> window;
};

TEST_F(OptionsWindowTest, BoxesMirrorTheSavedSettingsInTwoMenuColumns) {
    LiravaOptions* options = open();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(focus(), options->d_scan_button);
    EXPECT_EQ(options->d_repeat_check->GetState(), 1);
    EXPECT_EQ(options->d_shuffle_check->GetState(), 0);
    EXPECT_EQ(options->d_start_check->GetState(), 0);
    for (int i = 0; i < LiravaOptions::NUM_MENU_CHECKS; ++i) {
        const LiravaCheckButton& box = *options->d_menu_checks[i];
        EXPECT_EQ(box.GetState(), app.d_cfg.menu_enabled[i]) << i;
        EXPECT_EQ(box.GetText().str(), "         " + app.d_cfg.menu_name[i].str());
        CascadeRect rect = box.GetRectAbsolute();
        // The first seven boxes fill the left column and the rest start again at the top of the
        // right one. Box 6 is at 480, 132 + 54 * 6 = 456; box 7 is at 730, 132.
        EXPECT_EQ(rect.x, i < 7 ? 480 : 730) << i;
        EXPECT_EQ(rect.y, 132 + 54 * (i < 7 ? i : i - 7)) << i;
    }
    EXPECT_EQ(options->d_menu_checks[6]->GetRectAbsolute().y, 456);
    EXPECT_EQ(open(), nullptr) << "the menu key reaches the options window, which closes";
}

TEST_F(OptionsWindowTest, EveryLabelFitsItsBoxOrButtonAtItsFont) {
    LiravaOptions* options = open();
    ASSERT_NE(options, nullptr);
    CascadeFont small = CascadeWidget::GetFont(SMALL_TEXT_SCHEME);
    EXPECT_LT(small.GetAttributes().size, CascadeWidget::GetFont(0).GetAttributes().size);
    for (CascadeWindow* child : options->GetChildren()) {
        auto* widget = dynamic_cast<CascadeButtonWidget*>(child);
        // Every child must be a button widget; one of another kind ends the test here.
        ASSERT_NE(widget, nullptr);
        std::string label = widget->GetText().str();
        int width = CascadeBitmap::MeasureText(small, widget->GetText()).width;
        EXPECT_GT(width, 0) << label;
        EXPECT_LE(width, widget->GetRectAbsolute().width - EDGE) << label << " is cut";
        if (dynamic_cast<LiravaCheckButton*>(widget)) {
            // The leading blanks are measured by themselves: they alone must be as wide as the box
            // image, as the text starts right after them.
            std::string indent = label.substr(0, label.find_first_not_of(' '));
            EXPECT_GE(CascadeBitmap::MeasureText(small, indent).width, BOX_IMAGE_WIDTH)
                << label << " runs into the box image";
        }
    }
}

TEST_F(OptionsWindowTest, KeysTheWidgetsDoNotTakeCloseTheWindowWithoutSaving) {
    // Each round opens a new window and turns Shuffle on from 0. Had closing stored the box, the
    // next round would start from 1 and the select key would turn it off.
    for (unsigned long key : {KEY_EXIT, KEY_PLAY, KEY_INFO}) {
        LiravaOptions* options = open();
        ASSERT_NE(options, nullptr);
        press(KEY_EAST);  // Shuffle Mode
        press(KEY_SELECT);
        EXPECT_EQ(options->d_shuffle_check->GetState(), 1);
        press(key);
        EXPECT_EQ(window->options(), nullptr) << "deleted once the main window has the focus";
        EXPECT_EQ(app.d_cfg.shuffle, 0) << "nothing saved";
        EXPECT_FALSE(std::filesystem::exists(home.path() + "/settings/org.lirava.player.tmp"));
    }
}

TEST_F(OptionsWindowTest, SaveStoresTheBoxesAndTheDirectoryChosen) {
    TempDir music;
    std::filesystem::create_directories(music / "Jazz/Live");
    std::filesystem::create_directories(music / "Rock");
    // The hidden directory and the plain file below are there to be left out: the browser lists
    // just Jazz and Rock.
    std::filesystem::create_directories(music / ".hidden");
    std::ofstream(music / "notes.txt") << "x";
    // Leaves the music directory as the only scan path, which is where the browser then opens.
    app.clear_scan_path();
    app.set_scan_path(music.path().c_str());

    LiravaOptions* options = open();
    ASSERT_NE(options, nullptr);
    press(KEY_SOUTH);
    ASSERT_EQ(focus(), options->d_directory_button);
    press(KEY_SELECT);
    CascadeDirBrowser* browser = options->open_browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(focus(), browser);
    EXPECT_EQ(browser->GetPath(), music.path());
    EXPECT_EQ(browser->GetEntries(), (std::vector<std::string>{"Jazz", "Rock"}));
    // The first row is "choose this directory", so one step down reaches the first entry.
    press(KEY_SOUTH);  // Jazz
    press(KEY_EAST);   // into it
    EXPECT_EQ(browser->GetPath(), music / "Jazz");
    // Entering Jazz put the highlight back on the first row, so select takes Jazz itself and does
    // not go on into Live.
    press(KEY_SELECT);  // "choose this directory"
    EXPECT_EQ(options->open_browser(), nullptr);
    EXPECT_EQ(focus(), options->d_directory_button);
    // So far the choice is held by the options window only; the save below hands it to the
    // application.
    EXPECT_EQ(options->chosen_path().str(), music / "Jazz");

    press(KEY_EAST);  // Repeat Mode: off
    press(KEY_SELECT);
    // Back from Repeat Mode to the directory button, since Save lies below that one.
    press(KEY_WEST);
    press(KEY_SOUTH);
    ASSERT_EQ(focus(), options->d_save_button);
    press(KEY_SELECT);
    EXPECT_EQ(options->message().str(), "Settings saved; Scan Now scans the new music path");
    EXPECT_EQ(app.d_cfg.repeat, 0);
    EXPECT_EQ(app.d_next_scan_path.str(), music / "Jazz");
    // A separate reader, so the values come from the store and not from the application's copy.
    CascadeSettings stored(LIRAVA_SETTINGS_SECTION);
    CascadeString path;
    // Starts at -1 so that a read which sets nothing cannot pass for the stored 0.
    long repeat = -1;
    EXPECT_TRUE(stored.ReadStringValue("MusicPath0", path));
    EXPECT_EQ(path.str(), music / "Jazz");
    EXPECT_TRUE(stored.ReadIntegerValue("Repeat", repeat));
    EXPECT_EQ(repeat, 0);
}

TEST_F(OptionsWindowTest, TheShuffleRoundsBoxIsSavedPutInForceAndReadBack) {
    LiravaOptions* options = open();
    ASSERT_NE(options, nullptr);
    LiravaCheckButton* rounds = options->d_rounds_check;
    EXPECT_EQ(rounds->GetState(), 0) << "off by default";
    EXPECT_EQ(rounds->GetRectAbsolute().x, options->d_case_check->GetRectAbsolute().x);
    EXPECT_EQ(rounds->GetRectAbsolute().y, 456) << "the seventh row, in the window";
    // Focus is set directly here, which keeps this test free of the arrow path to the box.
    rounds->SetFocus(true);
    press(KEY_SELECT);
    options->d_save_button->SetFocus(true);
    press(KEY_SELECT);
    EXPECT_EQ(options->message().str(), "Settings saved");
    EXPECT_EQ(app.d_cfg.shuffle_rounds, 1);
    EXPECT_TRUE(app.d_play_q->d_mode & QUEUE_SHUFFLE_ROUNDS) << "in force at once";
    press(KEY_EXIT);

    // Wiped in memory first, so the 1 seen after the reload can only have come from the store.
    app.d_cfg.shuffle_rounds = 0;
    app.lirava_settings();
    EXPECT_EQ(app.d_cfg.shuffle_rounds, 1) << "read back from the store";
    options = open();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->d_rounds_check->GetState(), 1);
}

TEST_F(OptionsWindowTest, TheScanLineCountsThisRunsFilesAndSongs) {
    // Sets up the root queue's menus before songs are filed in it.
    app.setup_root_q_menus();
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/m/" + std::to_string(i);
        _obj_info* song = app.d_root_q->alloc_song_info(path.c_str());
        song->artist = song->album = song->title = pool_text(path.c_str());
        app.d_root_q->add_child_node(song, nullptr);
    }
    // Files seen are the songs filed plus those with bad tags: 3 + 1 = 4.
    app.d_root_q->d_num_bad_tags = 1;
    EXPECT_EQ(LiravaOptions::scan_report(app, true).str(), "Scanning: 4 files seen, 3 songs filed");
    EXPECT_EQ(LiravaOptions::scan_report(app, false).str(),
              "Scan finished: 3 songs filed of 4 files seen");
}

TEST_F(OptionsWindowTest, AFailedSaveSaysSoAndKeepsTheSettings) {
    LiravaOptions* options = open();
    ASSERT_NE(options, nullptr);
    // A plain file takes the directory's place, so nothing can be written beneath it. Unlike
    // removed write permission, this also stops a save run as root.
    std::filesystem::rename(home / "settings", home / "kept");
    std::ofstream(home / "settings") << "a file where the directory was";
    press(KEY_EAST);  // Shuffle Mode: on
    press(KEY_SELECT);
    press(KEY_WEST);
    press(KEY_SOUTH);
    press(KEY_SOUTH);
    ASSERT_EQ(focus(), options->d_save_button);
    press(KEY_SELECT);
    EXPECT_EQ(options->message().str(),
              "The settings could not be saved; the stored ones are unchanged");
    // The box was switched on, but the configuration in use must not follow it when the save
    // fails.
    EXPECT_EQ(app.d_cfg.shuffle, 0) << "the settings in use are the stored ones";
}

TEST(DirBrowserTest, StaysInsideItsRootAndCancels) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LiravaApp app;
    TempDir root;
    std::filesystem::create_directories(root / "a/b");
    // Declared before the browser, which holds its address through the user pointer, so it
    // outlives the browser.
    struct Answer {
        std::string path;
        int reason = -1;
    } answer;
    // Captures nothing, so it can serve as a plain function pointer; the answer travels through
    // the user argument.
    auto remember = [](const char* path, int reason, void* user) {
        auto* a = static_cast<Answer*>(user);
        a->path = path;
        a->reason = reason;
    };
    CascadeDirBrowser browser;
    browser.SetRectAbsolute(CascadeScreen().GetRect());
    browser.Setup("t", "/etc", (root / "a").c_str(), "l", remember, &answer);
    EXPECT_EQ(browser.GetPath(), root / "a") << "a start outside the root shows the root";
    browser.Materialize(2);
    browser.SetFocus(true);
    app.GetDisplay().InjectKey(KEY_WEST);
    EXPECT_EQ(browser.GetPath(), root / "a") << "never above the root";
    // Down from the first row to b, then select, which enters a directory when the highlight is on
    // one.
    app.GetDisplay().InjectKey(KEY_SOUTH);
    app.GetDisplay().InjectKey(KEY_SELECT);
    EXPECT_EQ(browser.GetPath(), root / "a/b");
    app.GetDisplay().InjectKey(KEY_WEST);
    EXPECT_EQ(browser.GetPath(), root / "a");
    // Row 0 is "choose this directory", so b, the only subdirectory, is row 1.
    EXPECT_EQ(browser.GetSelection(), 1u) << "the highlight is on the directory left";
    app.GetDisplay().InjectKey(KEY_EXIT);
    EXPECT_EQ(answer.reason, CascadeDirBrowser::REASON_CANCELLED);
    // Cancelling still reports a path: the directory shown when the exit key came.
    EXPECT_EQ(answer.path, root / "a");
}

}  // namespace
