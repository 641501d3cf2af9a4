/*
 * Keeps the shown top-level windows in a list sorted by plane and turns that list into one
 * picture. Show, Hide, SetFocus and SetOutputSize go through RequestRepaint, which posts a
 * RepaintNow to the host's run loop; that composes the frame by painting each window tree and
 * passes it to the presenter when one is open. Keys start at the focused window and climb through
 * its parents. The length of the list is mirrored in an atomic so that visibility can be asked
 * without reading the list, so a change to the list must be followed by UpdateShownCount.
 */
#include "platform/gfx/cascade_display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/log.h"
#include "platform/core/run_loop.h"
#include "platform/gfx/cascade_display_host.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_paint_scale.h"
#include "platform/gfx/cascade_presenter.h"
#include "platform/gfx/cascade_window.h"

namespace {

std::atomic<CascadeDisplay*> g_installed{nullptr};

// A window counts as inside itself, and a null `window` is inside nothing, so callers can pass
// d_focus unchecked.
bool inside(const CascadeWindow* window, const CascadeWindow* ancestor) {
    for (; window; window = window->GetParent()) {
        if (window == ancestor) return true;
    }
    return false;
}

// A bitmap that draws straight onto the part `rect` of `frame` (which must
// lie inside it).
void make_view(CascadeBitmap& view, CascadeBitmap& frame, const CascadeRect& rect) {
    // The stride counts pixels here, hence the factor 4 for the byte pitch below. The view shares
    // the frame's memory, so it must not be used after the frame is recreated or gone.
    uint32_t* start = frame.GetPixels() + static_cast<size_t>(rect.y) * frame.GetStride() + rect.x;
    view.Adopt(SDL_CreateRGBSurfaceWithFormatFrom(start, rect.width, rect.height, 32,
                                                  frame.GetStride() * 4, SDL_PIXELFORMAT_RGBA8888));
}

}  // namespace

CascadeDisplay::CascadeDisplay(CascadeDisplayHost& host) : d_host(host) {}

CascadeDisplay::~CascadeDisplay() {
    Shutdown();
}

CascadeDisplay* CascadeDisplay::Installed() {
    return g_installed.load();
}

void CascadeDisplay::Install(CascadeDisplay* display) {
    g_installed.store(display);
}

void CascadeDisplay::Uninstall(CascadeDisplay* display) {
    // Swaps in null only if `display` is still installed, so a display that ends late does not
    // remove its successor. On a mismatch the exchange overwrites just the local parameter.
    g_installed.compare_exchange_strong(display, nullptr);
}

void CascadeDisplay::Show(CascadeWindow* window, int plane) {
    // Removing the window first makes a second Show move it instead of listing it twice. The
    // insertion point is the first window of a higher plane: with planes 0, 1, 1, 2 shown, a new
    // window on plane 1 goes in at index 3, over both others of its plane.
    d_shown.erase(std::remove(d_shown.begin(), d_shown.end(), window), d_shown.end());
    auto above = std::find_if(d_shown.begin(), d_shown.end(),
                              [plane](CascadeWindow* shown) { return shown->GetPlane() > plane; });
    d_shown.insert(above, window);
    UpdateShownCount();
    OpenPresenter();
    RequestRepaint();
}

void CascadeDisplay::Hide(CascadeWindow* window) {
    if (std::find(d_shown.begin(), d_shown.end(), window) == d_shown.end()) return;
    RequestRepaint();  // while the window still counts as visible
    d_shown.erase(std::remove(d_shown.begin(), d_shown.end(), window), d_shown.end());
    if (inside(d_focus, window)) d_focus = nullptr;
    UpdateShownCount();
    ClosePresenterWhenUnused();
}

void CascadeDisplay::Forget(CascadeWindow* window) {
    // The focus is checked before the list, unlike in Hide: a child window is not in d_shown
    // itself, yet it or one of its descendants may hold the focus. OnKillFocus is not called here.
    if (inside(d_focus, window)) d_focus = nullptr;
    if (std::find(d_shown.begin(), d_shown.end(), window) == d_shown.end()) return;
    RequestRepaint();
    d_shown.erase(std::remove(d_shown.begin(), d_shown.end(), window), d_shown.end());
    UpdateShownCount();
    ClosePresenterWhenUnused();
}

void CascadeDisplay::UpdateShownCount() {
    d_shown_count.store(static_cast<int>(d_shown.size()));
}

bool CascadeDisplay::HasVisibleWindows() const {
    return d_shown_count.load() > 0 && d_host.IsActive();
}

void CascadeDisplay::SetFocus(CascadeWindow* window) {
    if (d_focus == window) return;
    CascadeWindow* previous = d_focus;
    // The new focus is stored before either handler runs, so a handler that asks sees the current
    // state. If OnKillFocus moves the focus elsewhere, the test below skips OnSetFocus for a
    // window that no longer has it.
    d_focus = window;
    if (previous) previous->OnKillFocus();
    if (window && d_focus == window) window->OnSetFocus();
    RequestRepaint();
}

bool CascadeDisplay::InjectKey(unsigned long key) {
    CascadeWindow* target = d_focus;
    if (!target && !d_shown.empty()) target = d_shown.back();
    if (!target) return false;
    bool nav = CascadeIsNavKey(key);
    // The parent is read only after a handler has declined the key, so a handler that takes the
    // key may delete its own window. The result is true even when no window in the chain takes it.
    for (CascadeWindow* window = target; window; window = window->GetParent()) {
        if (nav) {
            CascadeWindow* next = nullptr;
            if (window->OnNavKey(key, next)) {
                if (next) next->SetFocus(true);
                break;
            }
        } else if (window->OnKeyDown(key)) {
            break;
        }
    }
    return true;
}

void CascadeDisplay::RequestRepaint() {
    if (!HasVisibleWindows()) return;
    // The first request sets the flag and posts; later ones find it set and return. A direct
    // RepaintNow clears the flag, which turns the task already posted into a no-op.
    if (d_repaint_pending.exchange(true)) return;
    d_host.GetRunLoop().Post([this] {
        if (d_repaint_pending.exchange(false)) RepaintNow();
    });
}

void CascadeDisplay::RepaintNow() {
    // Cleared before composing, so a request made while windows paint posts a fresh repaint
    // instead of being lost.
    d_repaint_pending.store(false);
    if (!Compose(d_frame, d_output_size)) return;
    if (d_presenter) d_presenter->Present(d_frame);
}

void CascadeDisplay::SetOutputSize(CascadeDims size) {
    if (size.width < 1 || size.height < 1 || size.width > CascadeBitmap::MAX_SIDE ||
        size.height > CascadeBitmap::MAX_SIDE) {
        return;
    }
    if (size.width == d_output_size.width && size.height == d_output_size.height) return;
    d_output_size = size;
    RequestRepaint();
}

bool CascadeDisplay::Compose(CascadeBitmap& frame, CascadeDims size) {
    const CascadeRect had = frame.GetRect();
    if ((had.width != size.width || had.height != size.height) && !frame.Create(size)) {
        return false;
    }
    frame.FillRect(frame.GetRect(), CascadeColor{0, 0, 0, 255});
    // The layout's 16:9 picture at the largest scale that fits, centred: a
    // frame of another shape keeps black bars at its sides.
    const double factor = std::min(static_cast<double>(size.width) / WIDTH,
                                   static_cast<double>(size.height) / HEIGHT);
    // For a 1024x768 frame the factor is min(0.8, 1.067) = 0.8, so the picture is 1024x576 and
    // starts at y = (768 - 576) / 2 = 96.
    const CascadeDims picture = CascadePaintScale{factor, {}, {}}.Pixels({WIDTH, HEIGHT});
    CascadeBitmap canvas;
    make_view(canvas, frame,
              {(size.width - picture.width) / 2, (size.height - picture.height) / 2, picture.width,
               picture.height});
    if (canvas.IsEmpty()) return false;
    // Without the screen the frame stays black, and that still counts as composed.
    if (d_host.IsActive()) {
        // A window may vanish while painting; paint a copy of the list.
        std::vector<CascadeWindow*> shown = d_shown;
        for (CascadeWindow* window : shown) PaintTree(window, canvas, factor);
    }
    return true;
}

void CascadeDisplay::PaintTree(CascadeWindow* window, CascadeBitmap& canvas, double factor) {
    CascadeRect rect = window->GetRectAbsolute();
    // An empty window, or one wholly off the screen below, ends the walk here: its children are
    // not painted either.
    if (rect.IsEmpty()) return;
    // The window's pixels on the canvas, through the edges of its layout box.
    const CascadeRect pixels = CascadePaintScale{factor, {}, {}}.ToPixels(rect);
    const CascadePaintScale scale{factor, {rect.x, rect.y}, {rect.width, rect.height}};
    CascadeRect on_screen = pixels.Intersect(canvas.GetRect());
    if (on_screen.IsEmpty()) return;
    // Only a window that lies entirely on the canvas can be painted in place, because make_view
    // does no clipping.
    if (on_screen.x == pixels.x && on_screen.y == pixels.y && on_screen.width == pixels.width &&
        on_screen.height == pixels.height) {
        CascadeBitmap view;
        make_view(view, canvas, pixels);
        if (!view.IsEmpty()) {
            view.SetPaintScale(scale);
            window->OnPaint(view);
        }
    } else {
        // Partly off the screen: painted whole on a transparent picture of
        // its own, then the part on the screen is blended in.
        CascadeBitmap own;
        if (own.Create({pixels.width, pixels.height})) {
            own.FillRect(own.GetRect(), CascadeColor{0, 0, 0, 0});
            own.SetPaintScale(scale);
            window->OnPaint(own);
            // The default scale is put back before the blit, whose position and source rectangle
            // are given in pixels.
            own.SetPaintScale(CascadePaintScale());
            canvas.Blit({pixels.x, pixels.y}, own, own.GetRect());
        }
    }
    // Taken after OnPaint, so children added or removed by that call are taken into account; the
    // copy keeps the loop steady if painting a child alters the list.
    std::vector<CascadeWindow*> children = window->GetChildren();
    for (CascadeWindow* child : children) PaintTree(child, canvas, factor);
}

bool CascadeDisplay::SaveScreenshot(const std::string& path, std::string& error) {
    return SaveScreenshot(path, {WIDTH, HEIGHT}, error);
}

bool CascadeDisplay::SaveScreenshot(const std::string& path, CascadeDims size, std::string& error) {
    if (size.width < SHOT_MIN.width || size.height < SHOT_MIN.height ||
        size.width > SHOT_MAX.width || size.height > SHOT_MAX.height) {
        error = "a screenshot is " + std::to_string(SHOT_MIN.width) + "x" +
                std::to_string(SHOT_MIN.height) + " to " + std::to_string(SHOT_MAX.width) + "x" +
                std::to_string(SHOT_MAX.height) + " pixels";
        return false;
    }
    // Brings d_frame up to date first, since a repaint may still be pending. With a 1920x1080
    // output and 1280x720 asked, the second composition goes into `resized` and leaves d_frame as
    // it is.
    RepaintNow();
    // The frame shown serves when it has the size asked; any other size is
    // composed on its own, at its own scale.
    const CascadeBitmap* shot = &d_frame;
    CascadeBitmap resized;
    const CascadeRect shown = d_frame.GetRect();
    if (shown.width != size.width || shown.height != size.height) {
        if (Compose(resized, size)) shot = &resized;
    }
    // If composing failed, `shot` still points at d_frame with the wrong size, and this check
    // catches it before the file is created.
    const CascadeRect made = shot->GetRect();
    if (made.width != size.width || made.height != size.height) {
        error = "the screen's picture cannot be made";
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    // SDL_TRUE gives the FILE to the stream. Only when no stream could be made is it still ours to
    // close.
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    if (!out) {
        fclose(file);
        error = "cannot write " + path + ": " + SDL_GetError();
        return false;
    }
    // The last argument makes the save close `out`, and the file with it, so there is no fclose
    // after this point.
    if (IMG_SavePNG_RW(shot->GetSurface(), out, 1) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

void CascadeDisplay::NotifyActivity() {
    OpenPresenter();
    RequestRepaint();
}

void CascadeDisplay::OpenPresenter() {
    // d_no_display latches after the first refusal or failure, so NotifyActivity and Show can call
    // this freely without trying again.
    if (d_presenter || d_no_display || d_shown.empty()) return;
    if (!CascadePresenter::DisplayWanted()) {
        d_no_display = true;
        return;
    }
    std::string why;
    d_presenter = CascadePresenter::Open(d_host, *this, why);
    if (d_presenter) SetOutputSize(d_presenter->OutputSize());
    if (!d_presenter) {
        d_no_display = true;
        LIRAVA_LOG(screen_domain, 2, "The screen is kept off screen (%s)\n", why.c_str());
    }
}

void CascadeDisplay::ClosePresenterWhenUnused() {
    if (!d_presenter || !d_shown.empty()) return;
    // The list is tested again when the task runs: a window shown in the meantime keeps the
    // presenter open. Two such tasks in a row do no harm, as resetting twice changes nothing.
    d_host.GetRunLoop().Post([this] {
        if (!d_shown.empty()) return;
        d_presenter.reset();
        d_output_size = {WIDTH, HEIGHT};
    });
}

// Closes the presenter at once instead of posting, and empties the list without calling the
// windows. The destructor calls it too, so it has to stay harmless when run twice.
void CascadeDisplay::Shutdown() {
    d_presenter.reset();
    d_output_size = {WIDTH, HEIGHT};
    d_shown.clear();
    d_focus = nullptr;
    UpdateShownCount();
}
