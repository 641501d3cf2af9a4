// The main window's life, keys and buttons; its painting is in window_paint.cpp.

#include "ui/window.h"

#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"
#include "ui/browse.h"
#include "ui/options.h"

namespace {

// Refresh period of the progress bar while a song plays; the song texts, the
// time and the status bar are refreshed every IDLE_REFRESH_TICKS otherwise.
constexpr unsigned long REFRESH_MS = 200;
constexpr unsigned long IDLE_REFRESH_TICKS = 4;
// The plane of the windows opened over the main window.
constexpr int CHILD_PLANE = 2;

struct ButtonPlace {
    const char* label;
    CascadeRect rect;
};

// A button's position in this table is its id: the constructor hands out 0 to 5 in this order, and
// the BUTTON_ constants and the constructor's member list follow it too. Reordering one of them
// alone would put a label on another button's action. Each button starts 160 pixels after the one
// before and is 143 wide, which leaves a gap of 17.
constexpr ButtonPlace BUTTONS[] = {
    {"Browse", {40, 452, 143, 49}},   {"Edit", {200, 452, 143, 49}},
    {"Shuffle", {360, 452, 143, 49}}, {"Repeat", {520, 452, 143, 49}},
    {"Stop", {680, 452, 143, 49}},    {"Save", {840, 452, 143, 49}},
};

// How long a notice stays in the status bar.
constexpr std::chrono::seconds NOTICE_TIME{5};

// Where the options window is shown.
constexpr CascadeRect OPTIONS_RECT{0, 0, 1024, 522};

// Button ids.
constexpr unsigned char BUTTON_BROWSE = 0;
constexpr unsigned char BUTTON_EDIT = 1;
constexpr unsigned char BUTTON_SHUFFLE = 2;
constexpr unsigned char BUTTON_REPEAT = 3;
constexpr unsigned char BUTTON_STOP = 4;
constexpr unsigned char BUTTON_SAVE = 5;

}  // namespace

LiravaWindow::LiravaWindow(CascadeDisplay& display, LiravaApp& app)
    : CascadeWindow(display), d_app(app) {
    const CascadeString image_dir = app.get_image_dir();
    LiravaButton** members[] = {&d_browse_button, &d_edit_button, &d_shuffle_button,
                                &d_repeat_button, &d_stop_button, &d_save_button};
    for (unsigned char id = 0; id < 6; ++id) {
        LiravaButton* button = new LiravaButton(image_dir, BUTTONS[id].label);
        button->SetRectRelative(BUTTONS[id].rect);
        button->setup(id);
        // `this` comes back as the callback's `window`, which button_cb casts to LiravaWindow
        // unchecked, so no other pointer may be passed here.
        button->RegisterStateChangeCallback(button_cb, this);
        AddChild(button);
        *members[id] = button;
    }
    // The lamps are added after the loop because it is the loop that sets these two pointers.
    d_shuffle_button->add_lamp(image_dir);
    d_repeat_button->add_lamp(image_dir);
}

LiravaWindow::~LiravaWindow() {
    delete d_options;
    if (d_timer) {
        LIRAVA_LOG(ui_domain, 5, "   Killing refresh timer\n");
        KillTimer(d_timer);
        d_timer = 0;
    }
    // Open when the remote commands take the screen away under it.
    delete d_browse;
    d_browse = nullptr;
    for (LiravaButton* button : {d_save_button, d_stop_button, d_repeat_button, d_shuffle_button,
                                 d_edit_button, d_browse_button}) {
        delete button;
    }
}

void LiravaWindow::initialize() {
    CascadeString dir = d_app.get_image_dir();
    d_background_image.CreateFromBitmapFile((dir + "background.png").c_str());
    d_title_image.CreateFromBitmapFile((dir + "title.png").c_str());
    d_frames_image.CreateFromBitmapFile((dir + "main_frames.png").c_str());
    d_divider_image.CreateFromBitmapFile((dir + "divider.png").c_str());
    d_repeat_icon.CreateFromBitmapFile((dir + "repeat.png").c_str());
    d_shuffle_icon.CreateFromBitmapFile((dir + "shuffle.png").c_str());
    d_no_shuffle_icon.CreateFromBitmapFile((dir + "no_shuffle.png").c_str());
    d_no_repeat_icon.CreateFromBitmapFile((dir + "no_repeat.png").c_str());
    d_title_font.SetAttributes("system", 0, 26);
    d_text_font.SetAttributes("system", 0, 26);
    d_small_font.SetAttributes("system", 0, 22);
}

void LiravaWindow::OnMaterialize() {
    initialize();
    SetFocus(true);
    d_browse_button->SetFocus(true);
    // A timer already running means the window was materialised before. The images and the focus
    // have been set anew by now, but a second SetTimer would overwrite the only id by which the
    // destructor can stop the first.
    if (d_timer) {
        LIRAVA_LOG(ui_domain, LOG_ALWAYS,
                   "In LiravaWindow, attempt to set timer multiple times!\n");
        return;
    }
    d_timer = SetTimer(REFRESH_MS);
}

void LiravaWindow::OnTimer(unsigned long id) {
    if (id != d_timer) return;
    ++d_ticks;
    // The count goes on while a song plays too, so once it ends the next repaint is at most four
    // ticks away: idle, counts 5, 6 and 7 return here and 8 repaints.
    if (!d_app.is_state(STATE_PLAY) && d_ticks % IDLE_REFRESH_TICKS != 0) return;
    if (IsVisible()) {
        Redraw();
    } else {
        LIRAVA_LOG(ui_domain, 10, "LiravaWindow::OnTimer window is not visible.\n");
    }
}

// The closing options window gets here from its own OnVanish, so it is deleted while that call is
// still on the stack. Setting the pointers back to null is what lets open_browse, open_about and
// the menu key open a window again. With no child open, only the focus moves.
void LiravaWindow::OnSetFocus() {
    if (d_browse) {
        delete d_browse;
        d_browse = nullptr;
        d_edit_choice.action = EDIT_NONE;
    }
    d_about.reset();
    if (d_options) {
        delete d_options;
        d_options = nullptr;
    }
    d_browse_button->SetFocus(true);
}

void LiravaWindow::OnVanish() {
    if (d_app.d_background) return;
    LIRAVA_LOG(ui_domain, 6, "LiravaWindow::OnVanish: Terminating Lirava\n");
    d_app.Terminate(0);
}

bool LiravaWindow::OnKeyDown(unsigned long key) {
    switch (key) {
        case KEY_PLAY: d_app.d_playback.play_or_pause(); break;
        case KEY_STOP: d_app.d_playback.stop(); break;
        case KEY_NEXT: d_app.d_playback.next(); break;
        case KEY_PREVIOUS: d_app.d_playback.previous(); break;
        case KEY_MENU:
            // A second press is ignored while the options window is open: a new one would
            // overwrite the only pointer through which the first is deleted.
            if (d_options) break;
            d_options = new LiravaOptions(*GetDisplay(), d_app);
            d_options->d_parent = this;
            d_options->SetRectAbsolute(OPTIONS_RECT);
            d_options->Materialize(CHILD_PLANE);
            break;
        case KEY_INFO: open_about(); break;
        case KEY_EXIT:
            LIRAVA_LOG(ui_domain, 3, "LiravaWindow: Exit pressed - terminate\n");
            // Ending the program is left to OnVanish, so the exit key follows the same background
            // rule as any other way the window vanishes.
            Vanish();
            break;
        default: break;
    }
    return true;
}

void LiravaWindow::open_about() {
    if (d_about) {
        LIRAVA_LOG(ui_domain, 9, "LiravaWindow: INFO Button pressed to quick!\n");
        return;
    }
    d_about = std::make_unique<LiravaAbout>(*GetDisplay(), d_app);
    d_about->d_parent = this;
    d_about->SetRectAbsolute(CascadeScreen().GetRect());
    d_about->Materialize(CHILD_PLANE);
}

bool LiravaWindow::OnNavKey(unsigned long key, CascadeWindow*& next) {
    return true;
}

void LiravaWindow::button_cb(const CascadeButtonWidget* button,
                             const CascadeButtonWidget::State& state, void* window) {
    static_cast<LiravaWindow*>(window)->button_state_change(button);
}

void LiravaWindow::button_state_change(const CascadeButtonWidget* button) {
    // The cast gives null for a widget that is not a LiravaButton, and for a null one; both end
    // the call without an action or a repaint.
    const LiravaButton* pressed = dynamic_cast<const LiravaButton*>(button);
    if (!pressed) return;
    unsigned char id = pressed->get_id();
    LIRAVA_LOG(ui_domain, 2, "button_callback for button: %d\n", id);
    switch (id) {
        case BUTTON_BROWSE: open_browse(d_app.d_root_q, TREE_BROWSE); break;
        case BUTTON_EDIT: open_browse(d_app.d_play_q, TREE_EDIT); break;
        case BUTTON_SHUFFLE: d_app.d_playback.toggle_shuffle(); break;
        case BUTTON_REPEAT: d_app.d_playback.toggle_repeat(); break;
        case BUTTON_STOP: d_app.d_playback.stop(); break;
        case BUTTON_SAVE:
            LIRAVA_LOG(ui_domain, LOG_ALWAYS, "LiravaWindow: Save Button pressed\n");
            LIRAVA_LOG(ui_domain, 3, "LiravaWindow: Save Button pressed\n");
            save_play_queue();
            break;
        default: break;
    }
    // Shows a toggled mode or a stop at once; when idle, the refresh timer could take up to 800 ms
    // to do so.
    Redraw();
}

// Browse and Edit share d_browse, so while either window is open both buttons leave it as it is.
// The new window's title is that of the queue's head.
void LiravaWindow::open_browse(LiravaQueue* queue, int mode) {
    if (d_browse || !queue) return;
    _object* head = queue->get_head();
    d_browse =
        new LiravaBrowse(*GetDisplay(), d_app, d_edit_choice, head, static_cast<tree_mode>(mode));
    d_browse->set_parent(this);
    d_browse->SetRectAbsolute(CascadeScreen().GetRect());
    d_browse->set_title(nullptr, head->title);
    d_browse->Materialize(CHILD_PLANE);
}

void LiravaWindow::save_play_queue() {
    using Export = LiravaApp::PlaylistExport;
    Export result = d_app.save_playlist_M3U(d_app.d_playlist_path);
    // The file's name first: when the folder is too long for the bar, the
    // "..." cuts the folder, not the name.
    const std::string& file = result.file;
    size_t slash = file.find_last_of('/');
    std::string where = file;
    // "/music/lists/party.m3u" becomes "party.m3u in /music/lists". A file right under the root,
    // "/party.m3u", has its slash at 0 and would give an empty folder, so it stays whole, as does
    // a name without a slash.
    if (slash != std::string::npos && slash > 0) {
        where = file.substr(slash + 1) + " in " + file.substr(0, slash);
    }
    switch (result.outcome) {
        case Export::SAVED: show_notice("Play queue saved as " + where, false); break;
        case Export::EMPTY_QUEUE:
            show_notice("The play queue is empty: nothing saved", true);
            break;
        case Export::FAILED:
            show_notice(
                file.empty() ? "The play queue could not be saved" : "Could not save " + where,
                true);
            break;
    }
}

// A new notice replaces the one showing and gets a full five seconds of its own. The steady clock
// keeps that span right even when the system's time is changed.
void LiravaWindow::show_notice(const CascadeString& text, bool error) {
    d_notice = text;
    d_notice_is_error = error;
    d_notice_until = std::chrono::steady_clock::now() + NOTICE_TIME;
    Redraw();
}

// An expired notice keeps its text in d_notice and merely stops counting as shown; the empty check
// covers the time before the first one.
bool LiravaWindow::notice_showing() const {
    return !d_notice.IsEmpty() && std::chrono::steady_clock::now() < d_notice_until;
}
