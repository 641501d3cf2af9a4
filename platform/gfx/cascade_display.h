#pragma once
// The screen: one picture composed from the shown windows, plane by plane,
// on the framework thread; the focus; the keys; screenshots. Windows are laid
// out in 1280x720 coordinates; the picture is composed at the size it is
// shown at (1280x720 unless the desktop window asks for another), the layout
// scaled to the largest 16:9 picture that fits, centred between black bars,
// text rendered and images filtered at that scale. When a desktop display is
// available the picture is presented in a desktop window whose keys stand in
// for the remote; with SDL_VIDEODRIVER=offscreen or dummy, or without a
// display, nothing is shown and the picture is kept off screen all the same.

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
    // The sizes a screenshot may be asked for.
    static constexpr CascadeDims SHOT_MIN{320, 180};
    static constexpr CascadeDims SHOT_MAX{3840, 2160};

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
    // Composes the picture at `size` (WIDTH x HEIGHT unless asked) and writes
    // it to `path` as PNG; false with `error` set when the size lies outside
    // SHOT_MIN..SHOT_MAX or the file cannot be written.
    bool SaveScreenshot(const std::string& path, std::string& error);
    bool SaveScreenshot(const std::string& path, CascadeDims size, std::string& error);
    // The picture as last composed (the output size).
    const CascadeBitmap& GetFrame() const { return d_frame; }
    // Composes the picture at `size` from now on (the desktop window's
    // drawable size) and repaints; a side outside 1..CascadeBitmap::MAX_SIDE
    // keeps the size there was.
    void SetOutputSize(CascadeDims size);
    // Composes the picture of the visible windows at `size` into `frame`;
    // false when the picture cannot be made.
    bool Compose(CascadeBitmap& frame, CascadeDims size);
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
    // Paints `window` and then its children on `canvas`, the 16:9 picture
    // at `factor` pixels per layout unit.
    void PaintTree(CascadeWindow* window, CascadeBitmap& canvas, double factor);
    void UpdateShownCount();
    // Opens the desktop window when there is a display and none is open.
    void OpenPresenter();
    // Closes the desktop window once no window is shown (posted, so it never
    // runs inside the desktop window's own event handling).
    void ClosePresenterWhenUnused();

    CascadeDisplayHost& d_host;
    CascadeBitmap d_frame;
    CascadeDims d_output_size{WIDTH, HEIGHT};
    std::vector<CascadeWindow*> d_shown;  // bottom to top
    CascadeWindow* d_focus = nullptr;
    std::atomic<int> d_shown_count{0};
    std::atomic<bool> d_repaint_pending{false};
    std::unique_ptr<CascadePresenter> d_presenter;
    bool d_no_display = false;  // a desktop window could not be opened; not tried again
};
