/*
 * Keeps the window tree and passes showing, focus, repaints and timers on to the display that
 * GetDisplay finds by climbing the parents. Parent and child links are plain pointers without
 * ownership, so both ends are cleared whenever a link is cut.
 */
#include "platform/gfx/cascade_window.h"

#include <algorithm>
#include <memory>

#include "platform/core/run_loop.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_display_host.h"

CascadeWindow::~CascadeWindow() {
    // Runs over a copy because KillTimer erases from d_timers. Timers and the display come before
    // leaving the parent, since a widget may find its display only through that parent.
    for (unsigned long id : std::vector<unsigned long>(d_timers)) KillTimer(id);
    if (CascadeDisplay* screen = GetDisplay()) screen->Forget(this);
    d_materialized.store(false);
    if (d_parent) d_parent->RemoveChild(this);
    for (CascadeWindow* child : d_children) child->d_parent = nullptr;
}

CascadeDisplay* CascadeWindow::GetDisplay() const {
    for (const CascadeWindow* window = this; window; window = window->d_parent) {
        if (window->d_display) return window->d_display;
    }
    return CascadeDisplay::Installed();
}

void CascadeWindow::AddChild(CascadeWindow* child) {
    if (!child || child == this) return;
    if (child->d_parent) child->d_parent->RemoveChild(child);
    child->d_parent = this;
    d_children.push_back(child);
}

void CascadeWindow::RemoveChild(CascadeWindow* child) {
    auto found = std::find(d_children.begin(), d_children.end(), child);
    if (found == d_children.end()) return;
    d_children.erase(found);
    child->d_parent = nullptr;
    // The child's parent link is already cut, so the display is looked up from this window.
    if (CascadeDisplay* screen = GetDisplay()) screen->Forget(child);
}

void CascadeWindow::SetRectAbsolute(const CascadeRect& rect) {
    d_rect = rect;
    d_relative = false;
    Redraw();
}

void CascadeWindow::SetRectRelative(const CascadeRect& rect) {
    d_rect = rect;
    d_relative = true;
    Redraw();
}

CascadeRect CascadeWindow::GetRectAbsolute() const {
    // Without a parent a relative rectangle is returned as it stands. With a parent at (100, 50),
    // a child at (10, 20) comes out at (110, 70); sizes are not changed or clipped.
    if (!d_relative || !d_parent) return d_rect;
    CascadeRect origin = d_parent->GetRectAbsolute();
    return {origin.x + d_rect.x, origin.y + d_rect.y, d_rect.width, d_rect.height};
}

CascadeWindow* CascadeWindow::TopLevel() {
    CascadeWindow* window = this;
    while (window->d_parent) window = window->d_parent;
    return window;
}

const CascadeWindow* CascadeWindow::TopLevel() const {
    const CascadeWindow* window = this;
    while (window->d_parent) window = window->d_parent;
    return window;
}

void CascadeWindow::Materialize(int plane) {
    CascadeDisplay* screen = GetDisplay();
    if (d_parent || !screen) return;
    d_plane = plane;
    // Set before the display is called, so IsVisible can already be true while the window is being
    // shown and in OnMaterialize.
    d_materialized.store(true);
    screen->GetHost().Activate();
    screen->Show(this, plane);
    OnMaterialize();
}

void CascadeWindow::Vanish() {
    if (!d_materialized.load()) return;
    // Cleared first, so a second Vanish from within OnVanish returns at once.
    d_materialized.store(false);
    if (CascadeDisplay* screen = GetDisplay()) screen->Hide(this);
    OnVanish();
}

bool CascadeWindow::IsVisible() const {
    CascadeDisplay* screen = GetDisplay();
    // The flag is read from the top-level window because Materialize refuses children and leaves
    // theirs unset.
    return screen && screen->GetHost().IsActive() && TopLevel()->d_materialized.load();
}

void CascadeWindow::SetFocus(bool focus) {
    CascadeDisplay* screen = GetDisplay();
    if (!screen) return;
    if (focus) {
        screen->SetFocus(this);
    } else if (screen->GetFocus() == this) {
        screen->SetFocus(nullptr);
    }
}

bool CascadeWindow::HasFocus() const {
    CascadeDisplay* screen = GetDisplay();
    return screen && screen->GetFocus() == this;
}

void CascadeWindow::Redraw() {
    if (!IsVisible()) return;
    if (CascadeDisplay* screen = GetDisplay()) screen->RequestRepaint();
}

unsigned long CascadeWindow::SetTimer(unsigned long interval_ms) {
    CascadeDisplay* screen = GetDisplay();
    if (!screen) return 0;
    // The callback is made before AddTimer returns the id, so both share a cell that is filled in
    // afterwards. It also captures this window, which is why the destructor must cancel every
    // timer left.
    auto id = std::make_shared<unsigned long>(0);
    *id = static_cast<unsigned long>(
        screen->GetHost().GetRunLoop().AddTimer(interval_ms, [this, id] { OnTimer(*id); }));
    d_timers.push_back(*id);
    return *id;
}

void CascadeWindow::KillTimer(unsigned long id) {
    auto found = std::find(d_timers.begin(), d_timers.end(), id);
    // Ids not in this window's list stop here, so one window cannot cancel another's timer.
    if (found == d_timers.end()) return;
    d_timers.erase(found);
    if (CascadeDisplay* screen = GetDisplay()) screen->GetHost().GetRunLoop().CancelTimer(id);
}
