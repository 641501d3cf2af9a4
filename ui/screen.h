#pragma once
// The screen as the application sees it (LiravaScreenControl): the widgets'
// fonts and the one main window.

#include <atomic>
#include <memory>

#include "app/screen_control.h"

class LiravaWindow;

class LiravaScreen : public LiravaScreenControl {
  public:
    explicit LiravaScreen(LiravaApp& app);
    // Deletes the main window when it is still there.
    ~LiravaScreen() override;

    void setup_fonts() override;
    bool open_main_window(std::string& error) override;
    void close_main_window() override;
    bool has_main_window() const override { return d_window != nullptr; }
    void request_redraw() override;

    // The main window, or null; framework thread.
    LiravaWindow* main_window() const { return d_window.get(); }

  private:
    LiravaApp& d_app;
    std::unique_ptr<LiravaWindow> d_window;
    // d_window is set; read by request_redraw on any thread.
    std::atomic<bool> d_window_open{false};
};

// The factory the program gives the application.
std::unique_ptr<LiravaScreenControl> make_lirava_screen(LiravaApp& app);
