#pragma once
// The one application object and its run loop. The loop runs on the thread that
// calls Run (the framework thread); callbacks, timers and control-channel
// commands all run there. Other threads reach it through Post and Terminate.

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/core/cascade_string.h"
#include "platform/core/run_loop.h"
#include "platform/gfx/cascade_display_host.h"

class CascadeDisplay;
class EcpServer;

// It is its screen's host: the screen and the windows reach the run loop and
// the application's state through CascadeDisplayHost, never through GetApp.
class CascadeApp : public CascadeDisplayHost {
  public:
    // `app_id` names the application's data directory under CASCADE_HOME.
    // Installs its screen as the one windows show on (CascadeDisplay::Install).
    explicit CascadeApp(const char* app_id);
    CascadeApp(const CascadeApp&) = delete;
    CascadeApp& operator=(const CascadeApp&) = delete;
    ~CascadeApp() override;

    // Calls OnAppInit, runs the loop until Terminate (or SIGINT/SIGTERM), calls
    // OnAppExit once if OnAppInit ran and OnAppExit has not run yet, and returns
    // the code given to the first Terminate.
    int Run(int argc, char** argv);
    int GetArgc() const { return d_argc; }
    char** GetArgv() const { return d_argv; }
    // The program's file name (the last component of argv[0]).
    const char* GetAppName() const override { return d_app_name.c_str(); }
    // The application's data directory, created on first use (mode 0700).
    CascadeString GetDataDirectory() const;

    // Ends the run loop; callable from any thread, any number of times. The
    // first call's code is what Run returns.
    void Terminate(int code) override;
    // Queues work for the framework thread; callable from any thread.
    void Post(RunLoop::Task task);
    RunLoop& GetRunLoop() override { return d_loop; }

    // Called from OnAppInit by an application that has no other way in (no
    // screen): when its control channel cannot listen, the run ends at once
    // with exit code 1 instead of going on unreachable.
    void RequireControlChannel() { d_control_channel_required = true; }
    // Control-channel commands whose first word is `name` reach OnECPCommand.
    void RegisterECPCommand(const char* name);
    // Answers one control-channel line on the framework thread: the framework's
    // own "cascade" commands, a registered application name, or an error.
    // The framework's commands: "cascade key KEY_NAME" hands a remote key to
    // the focused window as if pressed; "cascade screenshot FILE" writes the
    // screen as a 1280x720 PNG file after the pending repaints, "cascade
    // screenshot FILE WIDTHxHEIGHT" the screen composed at that size
    // (320x180 to 3840x2160). Both reply "OK", or a line beginning "error: ".
    CascadeString HandleECPLine(const CascadeString& line);
    // The answer to one line, given to `reply` (callable once, from any
    // thread, also later): what HandleECPLine answers, except that an
    // application's command is answered through OnECPCommandDeferred.
    using ECPReply = std::function<void(const std::string& reply)>;
    void HandleECPLine(const CascadeString& line, ECPReply reply);

    // The screen (windows, focus, keys); framework thread, except its
    // RequestRepaint.
    CascadeDisplay& GetDisplay() { return *d_display; }

    // Screen and focus management: the application gives up the screen, and
    // says whether it wants remote keys while it does not have it (recorded:
    // on a PC no other application takes the keys). ClearFocusWindow leaves
    // no window with the focus and repaints when `redraw` is set.
    void Deactivate();
    // Takes the screen back (a window being shown) and calls OnActivate;
    // nothing when the application holds it already.
    void Activate() override;
    void ClearFocusWindow(bool redraw);
    void RegisterInactiveKeyInterest(bool interested);
    // The application holds the screen; any thread.
    bool IsActive() const override { return d_active.load(); }
    bool WantsInactiveKeys() const { return d_inactive_key_interest; }

  protected:
    // Called on the framework thread at the start of Run. Returning false ends the run.
    virtual bool OnAppInit() { return true; }
    virtual void OnAppExit() {}
    virtual void OnActivate() {}
    // Fills `reply` for `command`, the whole line received.
    virtual void OnECPCommand(const CascadeString& command, CascadeString& reply);
    // Answers `command` through `reply`, at once or later from any thread
    // (the client waits for it, its later lines queued). By default the
    // reply OnECPCommand fills, at once.
    virtual void OnECPCommandDeferred(const CascadeString& command, ECPReply reply);

  private:
    // Starts listening; false (with the reason on standard output) when it cannot.
    bool StartControlChannel();
    // The "cascade" commands (see HandleECPLine).
    CascadeString HandleCascadeCommand(const CascadeString& line);

    std::string d_app_id;
    std::string d_app_name;
    int d_argc = 0;
    char** d_argv = nullptr;
    RunLoop d_loop;
    std::atomic<bool> d_terminating{false};
    std::atomic<int> d_exit_code{0};
    bool d_initialized = false;
    bool d_exit_called = false;
    std::atomic<bool> d_active{true};
    bool d_inactive_key_interest = false;
    bool d_control_channel_required = false;
    std::set<std::string> d_ecp_names;
    std::unique_ptr<EcpServer> d_ecp;
    std::unique_ptr<CascadeDisplay> d_display;
};
