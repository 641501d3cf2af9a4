#pragma once
// The about window: the program's name and version, who made it, how far the
// library scan has come (refreshed by a timer while the window is open), and
// the keyboard keys that stand in for the remote.
// Any key, the arrows too, closes it and hands the focus back to the window
// that opened it, which then deletes it. Every handler runs on the framework
// thread.

#include "platform/core/cascade_string.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"

class LiravaApp;

class LiravaAbout : public CascadeWindow {
  public:
    // A window of `display` showing the scan of `app`, both outliving it. The
    // opener then sets d_parent, gives the window the screen rectangle and
    // materialises it on plane 2.
    LiravaAbout(CascadeDisplay& display, LiravaApp& app);
    // Stops the refresh timer.
    ~LiravaAbout() override;

    // The scan line: "Scanning for music files (n)" while the scanner runs,
    // else "Indexed n/m songs" (songs filed out of all files examined); n is
    // the library's record count, the one `count` gives. Empty without a
    // library.
    static CascadeString scan_progress(LiravaApp& app);

    // The window that gets the focus back when this one vanishes; null for
    // none. Set by the opener.
    CascadeWindow* d_parent = nullptr;

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the panel, takes the focus and starts the refresh timer (once).
    void OnMaterialize() override;
    // Gives the focus back to d_parent when it is set.
    void OnVanish() override;
    // Every key vanishes the window; every key is taken.
    bool OnKeyDown(unsigned long key) override;
    // The arrows too: the window has nothing to move through, and its panel
    // says any key returns.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;
    // The refresh timer repaints, so the scan count moves.
    void OnTimer(unsigned long id) override;

  private:
    LiravaApp& d_app;
    CascadeBitmap d_dialog_image;
    unsigned long d_timer = 0;
    CascadeFont d_font{"system", 0, 28};
    CascadeFont d_key_font{"system", 0, 22};
};
