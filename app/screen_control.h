#pragma once
// What the application needs of the screen, which lives in the layer above
// (ui/): the program's entry gives the application a factory for it, so the
// application never sees a window class.

#include <functional>
#include <memory>
#include <string>

class LiravaApp;

class LiravaScreenControl {
  public:
    virtual ~LiravaScreenControl() = default;
    // Gives the widgets their fonts (the system font at size 22 for every
    // scheme). Framework thread.
    virtual void setup_fonts() = 0;
    // Creates the main window over the whole screen, shows it on plane 1 and
    // tells the screen the user is there. False, with `error` naming what
    // is missing, when the window cannot be drawn (no system font); no
    // window is made then. Framework thread.
    virtual bool open_main_window(std::string& error) = 0;
    // Deletes the main window; nothing when there is none. Framework thread.
    virtual void close_main_window() = 0;
    virtual bool has_main_window() const = 0;
    // Schedules a repaint of the main window on the framework thread while
    // it is visible; returns at once. Any thread; takes no lock of the
    // application.
    virtual void request_redraw() = 0;
};

// Makes the screen for `app`; set by the program before the run loop starts.
using LiravaScreenFactory = std::function<std::unique_ptr<LiravaScreenControl>(LiravaApp&)>;
