/*
 * Shows composed frames in an SDL window and turns that window's events into calls on the display
 * and the host. Open builds the window and hands the presenter to the run loop, which then sleeps
 * in WaitAndDispatch; Wake ends that sleep by pushing an event of a type registered for it.
 * Dispatch routes what arrives: keys to the display, a new size to the display and then to
 * Present, a quit to the host. Present copies each frame into one texture that is kept between
 * calls.
 */
#include "platform/gfx/cascade_presenter.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_display_host.h"
#include "platform/gfx/cascade_keys.h"

namespace {

// Part of the desktop the window may take at most.
constexpr double DESKTOP_SHARE = 0.9;

}  // namespace

bool CascadePresenter::DisplayWanted() {
    // An unset variable counts as wanting a display; only the two exact names refuse it.
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (!driver) return true;
    return strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

std::unique_ptr<CascadePresenter> CascadePresenter::Open(CascadeDisplayHost& host,
                                                         CascadeDisplay& display,
                                                         std::string& why) {
    // A failure here returns before a presenter exists, so its destructor does not quit a
    // subsystem that was not started.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<CascadePresenter> presenter(new CascadePresenter(host, display));
    int width = CascadeDisplay::WIDTH;
    int height = CascadeDisplay::HEIGHT;
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        // The smallest ratio keeps the aspect, and the 1.0 keeps the window from opening larger
        // than the layout. A usable desktop of 1024x768 gives 0.72 and 0.96, so 0.72 is used and
        // the window is 921x518.
        double scale =
            std::min({1.0, desktop.w * DESKTOP_SHARE / width, desktop.h * DESKTOP_SHARE / height});
        width = static_cast<int>(width * scale);
        height = static_cast<int>(height * scale);
    }
    presenter->d_window =
        SDL_CreateWindow(host.GetAppName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (presenter->d_window) presenter->d_renderer = SDL_CreateRenderer(presenter->d_window, -1, 0);
    presenter->d_wake_event = SDL_RegisterEvents(1);
    // SDL_RegisterEvents returns the value -1 when no event types are left. Returning null
    // destroys the presenter, and its destructor frees whatever parts were made.
    if (!presenter->d_renderer || presenter->d_wake_event == static_cast<uint32_t>(-1)) {
        why = std::string("the desktop window cannot be made: ") + SDL_GetError();
        return nullptr;
    }
    host.GetRunLoop().SetEventSource(presenter.get());
    return presenter;
}

CascadePresenter::~CascadePresenter() {
    // The run loop holds a plain pointer to this object, so it is cleared before anything goes.
    // The texture belongs to the renderer and the renderer to the window, hence the order below.
    d_host.GetRunLoop().SetEventSource(nullptr);
    if (d_texture) SDL_DestroyTexture(d_texture);
    if (d_renderer) SDL_DestroyRenderer(d_renderer);
    if (d_window) SDL_DestroyWindow(d_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

CascadeDims CascadePresenter::OutputSize() const {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(d_renderer, &width, &height) != 0) return {};
    return {width, height};
}

void CascadePresenter::Present(const CascadeBitmap& frame) {
    if (frame.IsEmpty()) return;
    const CascadeRect size = frame.GetRect();
    // The texture is made again only when the frame size changes. After a failed creation the
    // pointer is null, so the next call tries again.
    if (!d_texture || d_texture_size.width != size.width || d_texture_size.height != size.height) {
        if (d_texture) SDL_DestroyTexture(d_texture);
        d_texture = SDL_CreateTexture(d_renderer, SDL_PIXELFORMAT_RGBA8888,
                                      SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
        d_texture_size = {size.width, size.height};
        if (!d_texture) return;
    }
    // SDL wants the row length in bytes, while the stride counts 32-bit pixels.
    SDL_UpdateTexture(d_texture, nullptr, frame.GetPixels(),
                      frame.GetStride() * static_cast<int>(sizeof(uint32_t)));
    // At the drawable size the logical size is the output's: one to one.
    SDL_RenderSetLogicalSize(d_renderer, size.width, size.height);
    // The clear paints black the bars left beside a frame whose aspect differs from the window's.
    SDL_SetRenderDrawColor(d_renderer, 0, 0, 0, 255);
    SDL_RenderClear(d_renderer);
    SDL_RenderCopy(d_renderer, d_texture, nullptr, nullptr);
    SDL_RenderPresent(d_renderer);
}

void CascadePresenter::WaitAndDispatch(int timeout_ms) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, timeout_ms)) return;
    // After the first event the queue is drained without waiting, so a burst is handled in one
    // pass.
    Dispatch(event);
    while (SDL_PollEvent(&event)) Dispatch(event);
}

void CascadePresenter::Wake() {
    // Only the call that turns the flag from false to true pushes an event; further calls before
    // Dispatch sees it add nothing to the queue.
    if (d_wake_pending.exchange(true)) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = d_wake_event;
    SDL_PushEvent(&event);
}

void CascadePresenter::Dispatch(const SDL_Event& event) {
    // The type is assigned at run time, so it cannot be a case label below.
    if (event.type == d_wake_event) {
        d_wake_pending.store(false);
        return;
    }
    switch (event.type) {
        case SDL_QUIT: d_host.Terminate(0); break;
        case SDL_KEYDOWN:
            // Zero means the key stands for no remote key. Repeats from a held key are passed on
            // like first presses.
            if (unsigned long key = CascadeKeyFromKeyboard(event.key.keysym.sym)) {
                d_display.InjectKey(key);
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Composed again at the new size (a repaint is posted);
                // meanwhile the last picture is fitted to the window.
                d_display.SetOutputSize(OutputSize());
                Present(d_display.GetFrame());
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_RESTORED) {
                Present(d_display.GetFrame());
            }
            break;
        default: break;
    }
}
