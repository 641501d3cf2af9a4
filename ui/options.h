#pragma once
// The options window: seven check boxes for the saved settings, thirteen for
// the library's menus, and three buttons: "Scan Now" empties the library and
// the queues and scans again, "Set Directory" chooses the first music path
// in a directory browser, "Save Settings" stores the check boxes (and a
// chosen path) in the settings store. The boxes show the saved settings, not
// the live modes. The line under the title says what the last request came
// to: a save, or a scan with its progress and its end. Any key the focused
// widget does not take closes the window without saving. Every handler runs
// on the framework thread.

#include <memory>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_dir_browser.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"
#include "ui/buttons.h"

class LiravaApp;
class LiravaWindow;

class LiravaOptions : public CascadeWindow {
  public:
    // Button ids.
    static constexpr unsigned char BUTTON_SCAN = 0;
    static constexpr unsigned char BUTTON_DIRECTORY = 1;
    static constexpr unsigned char BUTTON_SAVE = 2;
    static constexpr int NUM_MENU_CHECKS = 13;
    static constexpr int NUM_SETTING_CHECKS = 7;

    // A window of `display` over the settings of `app`, both outliving it.
    // Builds the buttons and check boxes, each box checked exactly when its
    // setting in the application's d_cfg is on.
    LiravaOptions(CascadeDisplay& display, LiravaApp& app);
    // Stops the refresh timer; deletes the buttons, the setting boxes and an
    // open directory browser.
    ~LiravaOptions() override;

    // The state-change callback of the buttons; `window` is the LiravaOptions.
    static void button_callback(const CascadeButtonWidget* button,
                                const CascadeButtonWidget::State& state, void* window);
    // Acts by the button's id: Scan Now, Set Directory, Save Settings.
    void button_pressed(const CascadeButtonWidget* button);
    // Opens the directory browser at the first music path; a second press
    // while it is open does nothing.
    void browser();
    // The browser's callback; `window` is the LiravaOptions.
    static void browser_callback(const char* path, int reason, void* window);
    // Takes the browser's answer: a chosen directory becomes the music path
    // that Save Settings stores; the browser is closed either way and the
    // focus goes back to "Set Directory".
    void browse_dirs(int reason, const char* path);

    // What the window says under its title: the outcome of the last save or
    // scan request, empty at first.
    const CascadeString& message() const { return d_message; }
    // The progress line of a scan: "Scanning: n files seen, m songs filed"
    // while `running`, else "Scan finished: m songs filed of n files seen",
    // from the library's counters of this run (its songs, and the files it
    // dropped); empty without a library.
    static CascadeString scan_report(LiravaApp& app, bool running);
    // The directory chosen and not yet saved; empty when none.
    const CascadeString& chosen_path() const { return d_chosen_path; }
    CascadeDirBrowser* open_browser() const { return d_browser; }

    // The setting boxes: shuffle, repeat, play on start, tracks by title,
    // alternate ID3, ignore case, shuffle each song once a round; and the
    // menu boxes by menu index.
    LiravaCheckButton* d_shuffle_check = nullptr;
    LiravaCheckButton* d_repeat_check = nullptr;
    LiravaCheckButton* d_start_check = nullptr;
    LiravaCheckButton* d_title_check = nullptr;
    LiravaCheckButton* d_id3lib_check = nullptr;
    LiravaCheckButton* d_case_check = nullptr;
    LiravaCheckButton* d_rounds_check = nullptr;
    std::unique_ptr<LiravaCheckButton> d_menu_checks[NUM_MENU_CHECKS];
    LiravaButton* d_scan_button = nullptr;
    LiravaButton* d_directory_button = nullptr;
    LiravaButton* d_save_button = nullptr;
    // The main window, whose focus comes back when this one vanishes; set by
    // the creator.
    LiravaWindow* d_parent = nullptr;

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the images, gives the focus to "Scan Now" and starts the refresh
    // timer.
    void OnMaterialize() override;
    // While a scan asked for here runs, the refresh timer moves its progress
    // line, and says when it has ended.
    void OnTimer(unsigned long id) override;
    // Gives the focus back to the main window, which then deletes this one:
    // nothing of the window may be touched after it.
    void OnVanish() override;
    // Every key that reaches the window closes it.
    bool OnKeyDown(unsigned long key) override;
    // Every arrow that reaches the window is taken.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;

  private:
    // Copies the boxes (and a chosen path) into d_cfg and stores it, and puts
    // the shuffle's rounds in force; on a failure d_cfg gets its old values
    // back and the window says so.
    void save_settings();
    void say(const char* text, bool error);

    LiravaApp& d_app;
    CascadeBitmap d_background_image;
    CascadeBitmap d_title_image;
    CascadeFont d_title_font;
    CascadeFont d_text_font;
    CascadeDirBrowser* d_browser = nullptr;
    CascadeString d_chosen_path;
    CascadeString d_message;
    bool d_message_is_error = false;
    unsigned long d_timer = 0;
    // A Scan Now from this window whose end has not been said yet.
    bool d_scan_watched = false;
};
