#pragma once
// Windows and the widgets inside them. A top-level window is shown on a plane
// of the screen (higher planes cover lower ones) by Materialize and taken
// off by Vanish; its children (added with AddChild, placed relative to it)
// show and hide with it. One window of the whole screen has the focus: keys go
// to it first and climb to its parents until one takes them. Every handler
// runs on the framework thread.

#include <atomic>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/image/cascade_geometry.h"

class CascadeDisplay;

class CascadeWindow {
  public:
    // A window of `display`, which must outlive it: the application's windows
    // are given their screen when they are made.
    explicit CascadeWindow(CascadeDisplay& display) : d_display(&display) {}
    // A widget: it shows on the screen of the window it is a child of, or,
    // standing alone, on the one the application installed.
    CascadeWindow() = default;
    CascadeWindow(const CascadeWindow&) = delete;
    CascadeWindow& operator=(const CascadeWindow&) = delete;
    // Leaves the screen without OnVanish, leaves its parent, lets go of its
    // children (they are not deleted: their owner deletes them) and stops
    // its timers.
    virtual ~CascadeWindow();

    // --- the tree ---
    // Makes `child` a child of this window (it leaves any earlier parent).
    // Not owned.
    void AddChild(CascadeWindow* child);
    void RemoveChild(CascadeWindow* child);
    CascadeWindow* GetParent() const { return d_parent; }
    const std::vector<CascadeWindow*>& GetChildren() const { return d_children; }
    // The screen the window shows on: the one it or its nearest ancestor was
    // made for, else the one installed; null without either.
    CascadeDisplay* GetDisplay() const;

    // --- rectangles (x, y, width, height) ---
    // Places the window on the screen.
    void SetRectAbsolute(const CascadeRect& rect);
    // Places the window relative to its parent's top left corner.
    void SetRectRelative(const CascadeRect& rect);
    // The window's place on the screen.
    CascadeRect GetRectAbsolute() const;

    // --- showing ---
    // Shows a top-level window on `plane` (above the windows of lower planes
    // and of the same plane shown earlier), gives the application the screen
    // if it had given it up, and calls OnMaterialize. A child shows with its
    // parent; Materialize on a child does nothing.
    void Materialize(int plane);
    // Takes the window off the screen, drops the focus if it was in the
    // window, and calls OnVanish. Nothing when it is not shown.
    void Vanish();
    bool IsMaterialized() const { return d_materialized.load(); }
    // The window's top-level window is shown and the application holds the screen.
    bool IsVisible() const;
    int GetPlane() const { return d_plane; }

    // --- focus ---
    // true: this window takes the focus (OnKillFocus for the one that had it,
    // then OnSetFocus). false: it gives it up when it has it.
    void SetFocus(bool focus);
    bool HasFocus() const;

    // --- painting ---
    // Schedules a repaint of the screen on the framework thread; many
    // requests before it runs make one repaint. Nothing while the window is
    // not visible. Any thread, while the window exists.
    void Redraw();

    // --- timers ---
    // Calls OnTimer(id) every `interval_ms` milliseconds on the framework
    // thread until KillTimer(id) or the window's end. Returns the id (never 0);
    // 0 without an application. Framework thread only.
    unsigned long SetTimer(unsigned long interval_ms);
    // Stops a timer of this window; other ids are ignored.
    void KillTimer(unsigned long id);

  protected:
    // Draws the window on `bitmap`, which is the window's size: (0, 0) is its
    // top left corner.
    virtual void OnPaint(CascadeBitmap& bitmap) {}
    virtual void OnMaterialize() {}
    virtual void OnVanish() {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // A key other than the four arrows; true when taken (it climbs no further).
    virtual bool OnKeyDown(unsigned long key) { return false; }
    // An arrow key; true when taken. A handler that moves the focus sets
    // `next` to the window that is to have it.
    virtual bool OnNavKey(unsigned long key, CascadeWindow*& next) { return false; }
    virtual void OnTimer(unsigned long id) {}

  private:
    friend class CascadeDisplay;

    CascadeWindow* TopLevel();
    const CascadeWindow* TopLevel() const;

    // The screen given at construction; null for a widget.
    CascadeDisplay* d_display = nullptr;
    CascadeWindow* d_parent = nullptr;
    std::vector<CascadeWindow*> d_children;
    CascadeRect d_rect;       // absolute, or relative to the parent
    bool d_relative = false;  // d_rect is relative to the parent
    std::atomic<bool> d_materialized{false};
    int d_plane = 0;
    std::vector<unsigned long> d_timers;
};
