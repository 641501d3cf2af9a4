#include "platform/gfx/cascade_display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diag/log.h"
#include "platform/core/run_loop.h"
#include "platform/gfx/cascade_display_host.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_presenter.h"
#include "platform/gfx/cascade_window.h"

namespace {

std::atomic<CascadeDisplay*> g_installed{nullptr};

bool inside(const CascadeWindow* window, const CascadeWindow* ancestor) {
    for (; window; window = window->GetParent()) {
        if (window == ancestor) return true;
    }
    return false;
}

// A bitmap that draws straight onto the part `rect` of `frame` (which must
// lie inside it).
void make_view(CascadeBitmap& view, CascadeBitmap& frame, const CascadeRect& rect) {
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
    g_installed.compare_exchange_strong(display, nullptr);
}

void CascadeDisplay::Show(CascadeWindow* window, int plane) {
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
    if (d_repaint_pending.exchange(true)) return;
    d_host.GetRunLoop().Post([this] {
        if (d_repaint_pending.exchange(false)) RepaintNow();
    });
}

void CascadeDisplay::RepaintNow() {
    d_repaint_pending.store(false);
    if (d_frame.IsEmpty() && !d_frame.Create({WIDTH, HEIGHT})) return;
    d_frame.FillRect(d_frame.GetRect(), CascadeColor{0, 0, 0, 255});
    if (d_host.IsActive()) {
        // A window may vanish while painting; paint a copy of the list.
        std::vector<CascadeWindow*> shown = d_shown;
        for (CascadeWindow* window : shown) PaintTree(window);
    }
    if (d_presenter) d_presenter->Present(d_frame);
}

void CascadeDisplay::PaintTree(CascadeWindow* window) {
    CascadeRect rect = window->GetRectAbsolute();
    if (rect.IsEmpty()) return;
    CascadeRect on_screen = rect.Intersect(d_frame.GetRect());
    if (on_screen.IsEmpty()) return;
    if (on_screen.x == rect.x && on_screen.y == rect.y && on_screen.width == rect.width &&
        on_screen.height == rect.height) {
        CascadeBitmap view;
        make_view(view, d_frame, rect);
        if (!view.IsEmpty()) window->OnPaint(view);
    } else {
        // Partly off the screen: painted whole on a transparent picture of
        // its own, then the part on the screen is blended in.
        CascadeBitmap own;
        if (own.Create({rect.width, rect.height})) {
            own.FillRect(own.GetRect(), CascadeColor{0, 0, 0, 0});
            window->OnPaint(own);
            d_frame.Blit({rect.x, rect.y}, own, own.GetRect());
        }
    }
    std::vector<CascadeWindow*> children = window->GetChildren();
    for (CascadeWindow* child : children) PaintTree(child);
}

bool CascadeDisplay::SaveScreenshot(const std::string& path, std::string& error) {
    RepaintNow();
    if (d_frame.IsEmpty()) {
        error = "the screen's picture cannot be made";
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    if (!out) {
        fclose(file);
        error = "cannot write " + path + ": " + SDL_GetError();
        return false;
    }
    if (IMG_SavePNG_RW(d_frame.GetSurface(), out, 1) != 0) {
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
    if (d_presenter || d_no_display || d_shown.empty()) return;
    if (!CascadePresenter::DisplayWanted()) {
        d_no_display = true;
        return;
    }
    std::string why;
    d_presenter = CascadePresenter::Open(d_host, *this, why);
    if (!d_presenter) {
        d_no_display = true;
        LIRAVA_LOG(screen_domain, 2, "The screen is kept off screen (%s)\n", why.c_str());
    }
}

void CascadeDisplay::ClosePresenterWhenUnused() {
    if (!d_presenter || !d_shown.empty()) return;
    d_host.GetRunLoop().Post([this] {
        if (d_shown.empty()) d_presenter.reset();
    });
}

void CascadeDisplay::Shutdown() {
    d_presenter.reset();
    d_shown.clear();
    d_focus = nullptr;
    UpdateShownCount();
}
