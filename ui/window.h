#pragma once
// The now-playing screen: the song playing and the one after it, the cover
// art, the status bar, and six buttons. The remote's playback keys and the
// buttons steer the player through the application's state word. It stays
// under every other window; when it vanishes (the exit key) the program ends
// unless it runs in background mode. Every handler runs on the framework
// thread.

#include <chrono>
#include <memory>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"
#include "ui/about.h"
#include "ui/buttons.h"
#include "ui/edit_choice.h"

class LiravaApp;
class LiravaBrowse;
class LiravaQueue;
class LiravaOptions;

class LiravaWindow : public CascadeWindow {
  public:
    // The main window of `app` on `display`, both outliving it. Builds the
    // six buttons (Browse, Edit, Shuffle, Repeat, Stop, Save with ids 0 to 5,
    // in a row at y 452); images and fonts wait for OnMaterialize.
    LiravaWindow(CascadeDisplay& display, LiravaApp& app);
    // Stops the refresh timer, deletes a browse window still open (with the
    // windows it opened), the buttons and an about window still open.
    ~LiravaWindow() override;

    // Loads the images (a missing one leaves its area unpainted) and sets
    // the fonts.
    void initialize();
    // Draws the status bar along the bottom of `bitmap`.
    void status_bar(CascadeBitmap& bitmap);
    // The status bar's state text ("Playing", "Stopped (scanning)", a
    // playback error...), as status_bar draws it below the start-up and exit
    // messages.
    CascadeString status_text();
    // The "(year)    Track: n" line of the song area.
    static CascadeString track_line(const char* year, unsigned long track);

    // The state-change callback of every button: performs the action of the
    // button once per change; `window` is the LiravaWindow.
    static void button_cb(const CascadeButtonWidget* button,
                          const CascadeButtonWidget::State& state, void* window);
    // The browse or edit window while it is open, else null.
    LiravaBrowse* browse_window() const { return d_browse; }

    // Performs the action of `button` by its id: Browse and Edit open the
    // browse window over the library or the play queue, Shuffle and Repeat toggle
    // the live modes of the queues, Stop stops, Save exports the play queue.
    void button_state_change(const CascadeButtonWidget* button);
    // The options window while it is open, else null.
    LiravaOptions* options() const { return d_options; }
    // Shows `text` in the status bar, in place of the state and the file type,
    // for a few seconds (orange when `error`); the refresh timer's repaints
    // take it away, so nothing waits for it.
    void show_notice(const CascadeString& text, bool error);
    // What the edit dialogs of the edit window's chain chose last.
    const LiravaEditChoice& edit_choice() const { return d_edit_choice; }

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the images, gives the focus to the Browse button and starts the
    // refresh timer (every 200 ms).
    void OnMaterialize() override;
    // Ends the program unless it runs in background mode.
    void OnVanish() override;
    // A child window has handed the focus back: it is deleted (after a browse
    // window, the edit choice goes back to EDIT_NONE), and the focus goes on to
    // the Browse button.
    void OnSetFocus() override;
    // Play/pause, stop, next, previous, the options window (menu), the about
    // window (info) and exit;
    // every key is taken.
    bool OnKeyDown(unsigned long key) override;
    // Every arrow is taken here once the buttons have passed it on.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;
    // The refresh timer repaints while the window is visible: at every tick
    // while a song plays, so the progress bar moves smoothly, and every
    // fourth tick (800 ms) otherwise, for the status line.
    void OnTimer(unsigned long id) override;

  private:
    // True while a notice is to be shown.
    bool notice_showing() const;
    // Says on screen what Save did: where the play queue went, or why not.
    void save_play_queue();
    // The song area: the song playing and the next one, or a hint.
    void paint_song_area(CascadeBitmap& bitmap);
    // Draws the cover art of the song playing, first making d_cover_art anew
    // from the application's picture when that has changed since.
    void paint_cover_art(CascadeBitmap& bitmap);
    // Opens the browse window over the head of `queue` in `mode` (a
    // tree_mode) unless one is open.
    void open_browse(LiravaQueue* queue, int mode);

    LiravaApp& d_app;
    // Shared by the edit window and every window and dialog it opens.
    LiravaEditChoice d_edit_choice;
    // The browse or edit window while it is open.
    LiravaBrowse* d_browse = nullptr;
    // Opens the about window unless one is open (then it only logs).
    void open_about();

    unsigned long d_timer = 0;
    unsigned long d_ticks = 0;  // of the refresh timer, counting the idle repaints
    // The about window while it is open.
    std::unique_ptr<LiravaAbout> d_about;
    // The options window while it is open.
    LiravaOptions* d_options = nullptr;
    CascadeFont d_title_font;
    CascadeFont d_text_font;
    CascadeFont d_small_font;
    LiravaButton* d_browse_button = nullptr;
    LiravaButton* d_edit_button = nullptr;
    LiravaButton* d_shuffle_button = nullptr;
    LiravaButton* d_repeat_button = nullptr;
    LiravaButton* d_stop_button = nullptr;
    LiravaButton* d_save_button = nullptr;
    CascadeBitmap d_background_image;
    CascadeBitmap d_frames_image;
    CascadeBitmap d_divider_image;
    CascadeBitmap d_title_image;
    CascadeBitmap d_shuffle_icon;
    CascadeBitmap d_repeat_icon;
    CascadeBitmap d_no_shuffle_icon;
    CascadeBitmap d_no_repeat_icon;
    // The status bar's notice and when it goes.
    CascadeString d_notice;
    bool d_notice_is_error = false;
    std::chrono::steady_clock::time_point d_notice_until;
    // The application's cover art as a bitmap of this window's own, and the
    // serial of the picture it was made from.
    CascadeBitmap d_cover_art;
    unsigned long d_cover_art_serial = 0;
};
