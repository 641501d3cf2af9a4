#pragma once
// The desktop window that shows the screen's picture, composed at the
// window's own drawable size and shown pixel for pixel, and whose keyboard
// stands in for the remote. While it
// is open the run loop waits in SDL's event wait (it is the loop's event
// source), so keys, exposures and posted work all wake the loop.

#include <atomic>
#include <memory>
#include <string>

#include "platform/core/run_loop.h"
#include "platform/image/cascade_geometry.h"

class CascadeBitmap;
class CascadeDisplay;
class CascadeDisplayHost;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

class CascadePresenter : public RunLoopEventSource {
  public:
    // False when SDL_VIDEODRIVER asks for no display (offscreen, dummy).
    static bool DisplayWanted();
    // Opens the desktop window on the framework thread and installs it as
    // the run loop's event source. Null, with `why` set, when there is no
    // display or a part of it cannot be made.
    static std::unique_ptr<CascadePresenter> Open(CascadeDisplayHost& host, CascadeDisplay& display,
                                                  std::string& why);
    // Uninstalls the event source and closes the window.
    ~CascadePresenter() override;

    // The window's drawable size in pixels, which the picture is composed at.
    CascadeDims OutputSize() const;
    // Shows `frame`: pixel for pixel when it has the drawable size (a frame
    // of another size, composed before a resize, is fitted keeping its
    // aspect until the next one).
    void Present(const CascadeBitmap& frame);

    void WaitAndDispatch(int timeout_ms) override;
    void Wake() override;

  private:
    CascadePresenter(CascadeDisplayHost& host, CascadeDisplay& display)
        : d_host(host), d_display(display) {}
    void Dispatch(const union SDL_Event& event);

    CascadeDisplayHost& d_host;
    CascadeDisplay& d_display;
    SDL_Window* d_window = nullptr;
    SDL_Renderer* d_renderer = nullptr;
    SDL_Texture* d_texture = nullptr;
    CascadeDims d_texture_size;
    uint32_t d_wake_event = 0;
    std::atomic<bool> d_wake_pending{false};
};
