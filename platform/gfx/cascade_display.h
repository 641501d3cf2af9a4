#pragma once
// The screen: one 1280x720 picture composed from the shown windows, plane by
// plane, on the framework thread; the focus; the keys; screenshots. When a
// desktop display is available the picture is presented in a desktop window
// (scaled to fit, keeping its aspect) whose keys stand in for the remote;
// with SDL_VIDEODRIVER=offscreen or dummy, or without a display, nothing is
// shown and the picture is kept off screen all the same.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"

class CascadeDisplayHost;
class CascadePresenter;
class CascadeWindow;

class CascadeDisplay {
  public:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 720;

    // `host` (the application) must outlive the display.
    explicit CascadeDisplay(CascadeDisplayHost& host);
    ~CascadeDisplay();
    CascadeDisplay(const CascadeDisplay&) = delete;
    CascadeDisplay& operator=(const CascadeDisplay&) = delete;

    // The screen windows show on: the one installed last and not uninstalled
    // yet, or null (no application). The application installs its display
    // when it is made and uninstalls it when it ends; any thread.
    static CascadeDisplay* Installed();
    static void Install(CascadeDisplay* display);
    // Uninstalls `display` when it is still the one installed.
    static void Uninstall(CascadeDisplay* display);

    // The application that owns the screen.
    CascadeDisplayHost& GetHost() { return d_host; }

    // --- framework thread ---
    // Adds a top-level window on `plane` (above the others of that plane).
    void Show(CascadeWindow* window, int plane);
    // Takes a window off; the focus is dropped when it was inside it.
    void Hide(CascadeWindow* window);
    // Drops every reference to `window`, which is going away.
    void Forget(CascadeWindow* window);
    // Gives the focus to `window` (null: nobody has it).
    void SetFocus(CascadeWindow* window);
    CascadeWindow* GetFocus() const { return d_focus; }
    // Hands `key` to the focused window (or, with no focus, to the top
    // window) and up its parents until one takes it. False when no window is
    // shown.
    bool InjectKey(unsigned long key);
    // Composes the picture from the visible windows now and presents it.
    void RepaintNow();
    // Composes the picture and writes it to `path` as PNG; false with
    // `error` set when the file cannot be written.
    bool SaveScreenshot(const std::string& path, std::string& error);
    // The picture as last composed (WIDTH x HEIGHT).
    const CascadeBitmap& GetFrame() const { return d_frame; }
    // The screen is in use: brings up the desktop window if there is a
    // display and schedules a repaint.
    void NotifyActivity();
    // Closes the desktop window (the end of the run).
    void Shutdown();

    // --- any thread ---
    // Schedules one repaint on the framework thread; requests made before it
    // runs join it. Nothing while no window is visible.
    void RequestRepaint();
    // Some shown window is visible (shown windows and the screen held).
    bool HasVisibleWindows() const;

  private:
    // Paints `window` and then its children on the frame.
    void PaintTree(CascadeWindow* window);
    void UpdateShownCount();
    // Opens the desktop window when there is a display and none is open.
    void OpenPresenter();
    // Closes the desktop window once no window is shown (posted, so it never
    // runs inside the desktop window's own event handling).
    void ClosePresenterWhenUnused();

    CascadeDisplayHost& d_host;
    CascadeBitmap d_frame;
    std::vector<CascadeWindow*> d_shown;  // bottom to top
    CascadeWindow* d_focus = nullptr;
    std::atomic<int> d_shown_count{0};
    std::atomic<bool> d_repaint_pending{false};
    std::unique_ptr<CascadePresenter> d_presenter;
    bool d_no_display = false;  // a desktop window could not be opened; not tried again
};
