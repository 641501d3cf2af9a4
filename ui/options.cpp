// The options window: its boxes and buttons, Scan Now, Save Settings and the
// directory browser.

#include "ui/options.h"

#include <cstdio>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/gfx/cascade_screen.h"
#include "ui/window.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
constexpr CascadeColor GREY{190, 190, 190, 255};
constexpr CascadeColor ORANGE{235, 150, 60, 255};

constexpr int BROWSER_PLANE = 2;
constexpr int CHECK_WIDTH = 220;
constexpr int CHECK_HEIGHT = 49;
constexpr int SETTING_X = 233;
constexpr int MENU_X = 480;
constexpr int MENU_COLUMN_STEP = 250;
constexpr int MENU_ROW_STEP = 54;
constexpr int FIRST_ROW_Y = 132;
constexpr int MENUS_IN_FIRST_COLUMN = 7;
// Seven setting boxes fit the window in the menus' rows.
constexpr int SETTING_ROW_STEP = MENU_ROW_STEP;
// Refresh period of a scan's progress line.
constexpr unsigned long REFRESH_MS = 820;

constexpr unsigned long LINE_FORMAT = CascadeBitmap::TEXT_SINGLE_LINE |
                                      CascadeBitmap::TEXT_VCENTER |
                                      CascadeBitmap::TEXT_END_ELLIPSIS;
constexpr CascadeRect MESSAGE_BOX{300, 72, 620, 36};
constexpr CascadeRect PATH_LABEL_BOX{45, 318, 165, 28};
constexpr CascadeRect PATH_BOX{45, 348, 165, 28};

struct ButtonPlace {
    const char* label;
    CascadeRect rect;
};

// The index becomes the button's id, on which button_pressed decides, so this order must agree
// with the BUTTON_* constants and with the member list in the constructor.
constexpr ButtonPlace BUTTONS[] = {
    {"Scan Now", {60, 132, 143, 49}},
    {"Set Directory", {60, 192, 143, 49}},
    {"Save Settings", {60, 252, 143, 49}},
};

// The labels begin with spaces that keep the text clear of the box image
// (nine at least, at the check boxes' font).
constexpr const char* SETTING_LABELS[] = {
    "          Shuffle Mode",     "         Repeat Mode",   "         Play on Start",
    "         Tracks by Title",   "         Alternate ID3", "         Ignore Case",
    "         Shuffle Each Once",
};
constexpr const char* MENU_LABEL_INDENT = "         ";

// Ties a setting's number to its field and returns a pointer into `cfg`, so callers read and write
// the configuration itself. The order must match SETTING_LABELS and the box lists in the
// constructor and in save_settings; a mismatch would store one box's tick under another setting.
// `index` is not checked and must be 0 to 6.
long* setting_fields(_cfg_data& cfg, int index) {
    long* fields[] = {
        &cfg.shuffle,    &cfg.repeat,      &cfg.start_mode,    &cfg.all_tracks_by_title,
        &cfg.use_id3lib, &cfg.ignore_case, &cfg.shuffle_rounds};
    return fields[index];
}

}  // namespace

// Sets the boxes from the configuration as it stands now. After that they hold their own ticks,
// which this window writes back only in save_settings.
LiravaOptions::LiravaOptions(CascadeDisplay& display, LiravaApp& app)
    : CascadeWindow(display), d_app(app) {
    const CascadeString image_dir = app.get_image_dir();
    LiravaCheckButton** settings[] = {&d_shuffle_check, &d_repeat_check, &d_start_check,
                                      &d_title_check,   &d_id3lib_check, &d_case_check,
                                      &d_rounds_check};
    for (int i = 0; i < NUM_SETTING_CHECKS; ++i) {
        LiravaCheckButton* box = new LiravaCheckButton(image_dir);
        box->SetText(SETTING_LABELS[i]);
        box->SetRectRelative(
            {SETTING_X, FIRST_ROW_Y + SETTING_ROW_STEP * i, CHECK_WIDTH, CHECK_HEIGHT});
        AddChild(box);
        if (*setting_fields(app.d_cfg, i)) box->ToggleState();
        *settings[i] = box;
    }
    for (int i = 0; i < NUM_MENU_CHECKS; ++i) {
        d_menu_checks[i] = std::make_unique<LiravaCheckButton>(image_dir);
        LiravaCheckButton& box = *d_menu_checks[i];
        const CascadeString& name = app.d_cfg.menu_name[i];
        box.SetText(CascadeString(MENU_LABEL_INDENT) + name.c_str());
        // The first seven menus fill the left column and the rest go in the right one, again from
        // the top. Index 9 gives column 1, row 2, and so x = 480 + 250 = 730 and y = 132 + 2 * 54
        // = 240.
        int column = i < MENUS_IN_FIRST_COLUMN ? 0 : 1;
        int row = i < MENUS_IN_FIRST_COLUMN ? i : i - MENUS_IN_FIRST_COLUMN;
        box.SetRectRelative({MENU_X + MENU_COLUMN_STEP * column, FIRST_ROW_Y + MENU_ROW_STEP * row,
                             CHECK_WIDTH, CHECK_HEIGHT});
        AddChild(&box);
        if (app.d_cfg.menu_enabled[i]) box.ToggleState();
    }
    LiravaButton** buttons[] = {&d_scan_button, &d_directory_button, &d_save_button};
    for (unsigned char id = 0; id < 3; ++id) {
        LiravaButton* button = new LiravaButton(image_dir, BUTTONS[id].label);
        button->SetRectRelative(BUTTONS[id].rect);
        // The id is set before the callback is registered, so no call can arrive with the default
        // 0, which is also the first button's id.
        button->setup(id);
        button->SetFontSchemes(SMALL_TEXT_SCHEME, SMALL_TEXT_FOCUSED_SCHEME);
        button->RegisterStateChangeCallback(button_callback, this);
        AddChild(button);
        *buttons[id] = button;
    }
}

// The timer and the browser both refer to this window, so they go before the controls. A closed
// browser leaves d_browser null, and deleting null does nothing.
LiravaOptions::~LiravaOptions() {
    if (d_timer) KillTimer(d_timer);
    delete d_browser;
    for (LiravaButton* button : {d_save_button, d_directory_button, d_scan_button}) delete button;
    for (LiravaCheckButton* box : {d_rounds_check, d_case_check, d_id3lib_check, d_title_check,
                                   d_start_check, d_repeat_check, d_shuffle_check}) {
        delete box;
    }
    d_background_image.Destroy();
    d_title_image.Destroy();
}

void LiravaOptions::OnMaterialize() {
    CascadeString dir = d_app.get_image_dir();
    d_background_image.CreateFromBitmapFile((dir + "options.png").c_str());
    d_title_image.CreateFromBitmapFile((dir + "title.png").c_str());
    d_title_font.SetAttributes("system", 0, 26);
    d_text_font.SetAttributes("system", 0, 18);
    SetFocus(true);
    d_scan_button->SetFocus(true);
    // Started once and kept until the destructor, even if the window materialises again; OnTimer
    // ignores the ticks while no scan is watched.
    if (!d_timer) d_timer = SetTimer(REFRESH_MS);
}

void LiravaOptions::OnTimer(unsigned long id) {
    if (id != d_timer || !d_scan_watched) return;
    // `running` is read once, so the text and the flag agree. When the scan ends, the flag is
    // dropped but the report is still made one last time, as "Scan finished"; later ticks then
    // leave other messages alone.
    bool running = d_app.scan_running_or_due();
    if (!running) d_scan_watched = false;
    say(scan_report(d_app, running).c_str(), false);
}

// Takes the files seen to be the filed songs plus the bad tags: 950 records and 50 bad tags read
// "Scanning: 1000 files seen, 950 songs filed" during a scan. Without a library queue the text is
// empty, and OnPaint draws no message.
CascadeString LiravaOptions::scan_report(LiravaApp& app, bool running) {
    LiravaQueue* library = app.d_root_q;
    if (!library) return {};
    // The same count as `count` and the about window: the library's records
    // (a rescan keeps those of the songs it files again).
    long filed = static_cast<long>(library->get_record_count());
    long seen = filed + library->d_num_bad_tags.load();
    if (running) {
        return "Scanning: " + std::to_string(seen) + " files seen, " + std::to_string(filed) +
               " songs filed";
    }
    return "Scan finished: " + std::to_string(filed) + " songs filed of " + std::to_string(seen) +
           " files seen";
}

void LiravaOptions::OnPaint(CascadeBitmap& bitmap) {
    bitmap.Blit({0, 0}, d_background_image, d_background_image.GetRect());
    bitmap.Blit({674, 10}, d_title_image, d_title_image.GetRect());
    bitmap.TextOut({41, 78}, "Lirava Options", d_title_font, WHITE, 0);
    if (!d_message.IsEmpty()) {
        bitmap.DrawText(d_text_font, MESSAGE_BOX, d_message, d_message_is_error ? ORANGE : GREY,
                        LINE_FORMAT);
    }
    // Three sources in order: the path picked but not saved, the path saved for the next scan,
    // then the first of the current scan paths. browser() picks its starting directory in the same
    // order, so the two must stay in step.
    CascadeString path = d_chosen_path;
    // A saved path is the music path from now on, though only Scan Now walks it.
    if (path.IsEmpty()) path = d_app.d_next_scan_path;
    if (path.IsEmpty() && d_app.d_num_scan_paths > 0 && d_app.d_scan_paths[0])
        path = CascadeString(d_app.d_scan_paths[0]);
    bitmap.DrawText(d_text_font, PATH_LABEL_BOX,
                    d_chosen_path.IsEmpty() ? "Music path:" : "Music path (unsaved):", GREY,
                    LINE_FORMAT);
    bitmap.DrawText(d_text_font, PATH_BOX, path, WHITE, LINE_FORMAT);
}

// Whatever key gets this far closes the window without saving; ticks changed since the last save
// do not reach d_cfg.
bool LiravaOptions::OnKeyDown(unsigned long key) {
    Vanish();
    return true;
}

bool LiravaOptions::OnNavKey(unsigned long key, CascadeWindow*& next) {
    return true;
}

void LiravaOptions::OnVanish() {
    LIRAVA_LOG(ui_domain, 2, "Options: Vanish called \n");
    if (d_parent) d_parent->SetFocus(true);
}

void LiravaOptions::button_callback(const CascadeButtonWidget* button,
                                    const CascadeButtonWidget::State& state, void* window) {
    static_cast<LiravaOptions*>(window)->button_pressed(button);
}

void LiravaOptions::button_pressed(const CascadeButtonWidget* button) {
    // The id belongs to LiravaButton and not to the widget base, so the type is checked first; any
    // other widget is ignored.
    const LiravaButton* pressed = dynamic_cast<const LiravaButton*>(button);
    if (!pressed) return;
    unsigned char id = pressed->get_id();
    LIRAVA_LOG(ui_domain, 2, "button_callback for button id %d\n", id);
    switch (id) {
        case BUTTON_SCAN:
            LIRAVA_LOG(ui_domain, 2, "Options: Starting rescan...\n");
            d_app.rescan_library();
            d_scan_watched = true;
            say("Scanning the music paths again", false);
            break;
        case BUTTON_SAVE:
            LIRAVA_LOG(ui_domain, 2, "Options: Save changes...\n");
            save_settings();
            break;
        case BUTTON_DIRECTORY:
            LIRAVA_LOG(ui_domain, 2, "Options: Select directory...\n");
            browser();
            break;
        default: LIRAVA_LOG(ui_domain, 2, "Options: Button number %d pressed, how?\n", id); break;
    }
}

void LiravaOptions::save_settings() {
    // The boxes are copied straight into the live configuration, as update_lirava_settings takes
    // no argument, so the whole of it is kept to put back if the save fails.
    _cfg_data saved = d_app.d_cfg;
    for (int i = 0; i < NUM_SETTING_CHECKS; ++i) {
        LiravaCheckButton* boxes[] = {d_shuffle_check, d_repeat_check, d_start_check, d_title_check,
                                      d_id3lib_check,  d_case_check,   d_rounds_check};
        *setting_fields(d_app.d_cfg, i) = boxes[i]->GetState() ? 1 : 0;
    }
    for (int i = 0; i < NUM_MENU_CHECKS; ++i)
        d_app.d_cfg.menu_enabled[i] = d_menu_checks[i]->GetState() ? 1 : 0;
    // The path sits in d_cfg only for the save: success clears it below, and failure restores the
    // old copy.
    d_app.d_cfg.music_path = d_chosen_path;
    if (!d_app.update_lirava_settings()) {
        // d_chosen_path is left as it is, so the path still shows as unsaved and the next Save
        // Settings tries it again.
        d_app.d_cfg = saved;
        say("The settings could not be saved; the stored ones are unchanged", true);
        return;
    }
    d_app.d_cfg.music_path = CascadeString();
    // Playback is told of this setting directly, and only after the save has succeeded, so a
    // failed one leaves it as it was.
    d_app.d_playback.set_shuffle_rounds(d_app.d_cfg.shuffle_rounds != 0);
    // The path moves from chosen to next, so OnPaint still shows it but drops "(unsaved)".
    if (!d_chosen_path.IsEmpty()) {
        d_app.d_next_scan_path = d_chosen_path;
        d_chosen_path = CascadeString();
        say("Settings saved; Scan Now scans the new music path", false);
        return;
    }
    say("Settings saved", false);
}

void LiravaOptions::say(const char* text, bool error) {
    d_message = CascadeString(text);
    d_message_is_error = error;
    Redraw();
}

void LiravaOptions::browser() {
    // One browser at a time: until browse_dirs clears d_browser, a second press does nothing.
    if (d_browser) return;
    const char* start = d_chosen_path.IsEmpty() ? nullptr : d_chosen_path.c_str();
    if (!start && !d_app.d_next_scan_path.IsEmpty()) start = d_app.d_next_scan_path.c_str();
    if (!start && d_app.d_num_scan_paths > 0) start = d_app.d_scan_paths[0];
    d_browser = new CascadeDirBrowser();
    d_browser->SetRectAbsolute(CascadeScreen().GetRect());
    d_browser->Setup("Lirava Music Paths", start, "/", "Media Paths", browser_callback, this);
    d_browser->Materialize(BROWSER_PLANE);
    d_browser->SetFocus(true);
}

void LiravaOptions::browser_callback(const char* path, int reason, void* window) {
    static_cast<LiravaOptions*>(window)->browse_dirs(reason, path);
}

void LiravaOptions::browse_dirs(int reason, const char* path) {
    if (reason == CascadeDirBrowser::REASON_CHOSEN) {
        LIRAVA_LOG(ui_domain, LOG_ALWAYS, "User selected path %s\n", path);
        // Copied before the browser is deleted below, since `path` comes from it.
        d_chosen_path = CascadeString(path);
        say("Save Settings makes it the music path", false);
    } else {
        LIRAVA_LOG(ui_domain, LOG_ALWAYS, "User cancelled browsing\n");
    }
    CascadeDirBrowser* browser = d_browser;
    // Cleared before Vanish, so that anything run by the closing finds no browser here.
    d_browser = nullptr;
    browser->Vanish();
    delete browser;
    d_directory_button->SetFocus(true);
}
