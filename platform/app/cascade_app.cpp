/*
 * Runs the application: Run calls OnAppInit, opens the control channel, keeps the framework thread
 * in d_loop until Terminate quits it, then winds down in a fixed order. A control-channel line is
 * posted to that loop, where HandleECPLine sends it to the framework's commands, to the
 * application's or to an error text, and the answer goes back through the reply callback. The
 * atomics d_terminating and d_exit_code carry the first Terminate's code from its thread to the
 * end of Run.
 */
#include "platform/app/cascade_app.h"

#include <SDL2/SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "diag/log.h"
#include "platform/app/screenshot_request.h"
#include "platform/control/ecp_server.h"
#include "platform/core/cascade_paths.h"
#include "platform/core/cascade_token_array.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_keys.h"

namespace {

// Turns SIGINT and SIGTERM into an orderly Terminate. The signals are blocked
// in every thread and taken here with sigwait, so no handler runs in an
// arbitrary thread. A second signal while shutting down ends the process.
class SignalWatcher {
  public:
    // A new thread inherits its creator's signal mask, so the watcher must be constructed before
    // OnAppInit or the control channel starts a thread. The previous mask is kept for the
    // destructor to put back.
    explicit SignalWatcher(CascadeApp& app) {
        sigemptyset(&d_signals);
        sigaddset(&d_signals, SIGINT);
        sigaddset(&d_signals, SIGTERM);
        sigaddset(&d_signals, SIGUSR2);  // wakes the watcher to leave
        pthread_sigmask(SIG_BLOCK, &d_signals, &d_previous);
        d_thread = std::thread([this, &app] { Watch(app); });
    }
    ~SignalWatcher() {
        // The flag goes up before the signal: otherwise the watcher could take the SIGUSR2 for a
        // stray one, return to sigwait and leave join waiting.
        d_leaving = true;
        pthread_kill(d_thread.native_handle(), SIGUSR2);
        d_thread.join();
        pthread_sigmask(SIG_SETMASK, &d_previous, nullptr);
    }

  private:
    void Watch(CascadeApp& app) {
        int signals_seen = 0;
        for (;;) {
            int signal_number = 0;
            if (sigwait(&d_signals, &signal_number) != 0) continue;
            if (d_leaving) return;
            if (signal_number == SIGUSR2) continue;
            // The watcher keeps waiting after the first signal, so a second one is taken even
            // while the framework thread is stuck. write and _exit use no stdio buffers and run no
            // exit handlers, which a stuck thread could hold up.
            if (++signals_seen > 1) {
                static const char message[] = "Second signal during shutdown, exiting at once.\n";
                (void)!write(STDOUT_FILENO, message, sizeof(message) - 1);
                _exit(1);
            }
            app.Terminate(0);
        }
    }

    sigset_t d_signals;
    sigset_t d_previous;
    std::atomic<bool> d_leaving{false};
    std::thread d_thread;
};

// "/opt/bin/player" gives "player"; a name without a slash comes back whole, and null gives an
// empty string.
std::string BaseName(const char* path) {
    std::string name = path ? path : "";
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// d_display is declared last, so the loop and the flags it reaches through *this are already
// constructed when it is made.
CascadeApp::CascadeApp(const char* app_id)
    : d_app_id(app_id ? app_id : "app"), d_display(std::make_unique<CascadeDisplay>(*this)) {
    CascadeDisplay::Install(d_display.get());
}

// The display is uninstalled while it still exists; d_display itself is destroyed after this body.
CascadeApp::~CascadeApp() {
    d_ecp.reset();
    CascadeDisplay::Uninstall(d_display.get());
}

CascadeString CascadeApp::GetDataDirectory() const {
    std::string dir = CascadeHomeDirectory() + "/apps/" + d_app_id;
    CascadeMakeDirectories(dir, 0700);
    return CascadeString(dir);
}

int CascadeApp::Run(int argc, char** argv) {
    d_argc = argc;
    d_argv = argv;
    d_app_name = BaseName(argc > 0 ? argv[0] : nullptr);
    SignalWatcher signals(*this);

    d_initialized = true;
    // A false return ends the run with the code of a Terminate made inside OnAppInit, or with 0
    // when there was none.
    if (!OnAppInit()) Terminate(d_exit_code.load());
    if (!d_terminating.load() && !StartControlChannel()) {
        if (d_control_channel_required) {
            LIRAVA_LOG(control_domain, LOG_ALWAYS,
                       "%s: exiting: the control channel is its only way in and cannot listen\n",
                       GetAppName());
            Terminate(1);
        } else {
            LIRAVA_LOG(control_domain, LOG_ALWAYS,
                       "Running on without the control channel: it takes no remote commands\n");
        }
    }
    d_loop.Run();
    // Reached after a failed OnAppInit too, so an OnAppExit override must cope with a
    // half-finished start.
    if (!d_exit_called) {
        d_exit_called = true;
        OnAppExit();
    }
    // The application's threads are joined by now: the desktop window, the
    // fonts and SDL's own state (audio drivers, hints), started by whichever
    // part used it first, go with them.
    d_display->Shutdown();
    CascadeFont::CloseAll();
    if (SDL_WasInit(0) != 0) SDL_Quit();
    d_ecp.reset();
    return d_exit_code.load();
}

void CascadeApp::Terminate(int code) {
    bool expected = false;
    // Only the caller that flips the flag stores its code: after Terminate(1), a SIGINT's
    // Terminate(0) leaves 1 for Run to return.
    if (d_terminating.compare_exchange_strong(expected, true)) d_exit_code.store(code);
    d_loop.Quit();
}

void CascadeApp::Post(RunLoop::Task task) {
    d_loop.Post(std::move(task));
}

bool CascadeApp::StartControlChannel() {
    const EcpConfig config = EcpConfigFromEnvironment();
    auto server = std::make_unique<EcpServer>(
        config, [this](const std::string& line, EcpServer::Reply reply) {
            // The line and the reply are captured by value, as the task may run after this
            // callback has returned.
            Post([this, line, reply] { HandleECPLine(CascadeString(line), reply); });
        });
    if (!server->Start()) return false;
    // Whoever asked for any free port learns which one it got.
    LIRAVA_LOG(control_domain, config.port == 0 ? LOG_ALWAYS : 2,
               "Control channel listening on port %u\n", static_cast<unsigned>(server->GetPort()));
    d_ecp = std::move(server);
    return true;
}

void CascadeApp::RegisterECPCommand(const char* name) {
    if (name && *name) d_ecp_names.insert(name);
}

CascadeString CascadeApp::HandleECPLine(const CascadeString& line) {
    CascadeTokenArray tokens(line.c_str(), " ");
    CascadeString reply;
    if (tokens.GetNumTokens() == 0) return CascadeString("error: empty command");
    CascadeString target = tokens.TokenAt(0);
    if (target == "cascade") {
        reply = HandleCascadeCommand(line);
    } else if (d_ecp_names.count(target.str())) {
        OnECPCommand(line, reply);
    } else {
        reply = CascadeString("error: no application registered as ") + target;
    }
    return reply;
}

// Registered names are picked out here because their answer may come later; the rest, an empty
// line included, is answered at once by the other overload.
void CascadeApp::HandleECPLine(const CascadeString& line, ECPReply reply) {
    CascadeTokenArray tokens(line.c_str(), " ");
    if (tokens.GetNumTokens() > 0 && d_ecp_names.count(tokens.TokenAt(0).str())) {
        OnECPCommandDeferred(line, std::move(reply));
        return;
    }
    reply(HandleECPLine(line).str());
}

CascadeString CascadeApp::HandleCascadeCommand(const CascadeString& line) {
    CascadeTokenArray tokens(line.c_str(), " ");
    CascadeString word = tokens.GetNumTokens() > 1 ? tokens.TokenAt(1) : CascadeString();
    if (word == "key") {
        if (tokens.GetNumTokens() != 3) return CascadeString("error: usage: cascade key KEY_NAME");
        unsigned long key = CascadeKeyFromName(tokens.TokenAt(2).str());
        if (key == 0) {
            return CascadeString("error: unknown key ") + tokens.TokenAt(2) +
                   " (KEY_SELECT, KEY_NORTH, KEY_SOUTH, KEY_WEST, KEY_EAST, KEY_PLAY, KEY_STOP, "
                   "KEY_NEXT, KEY_PREVIOUS, KEY_ZOOM_IN, KEY_ZOOM_OUT, KEY_MENU, KEY_INFO, "
                   "KEY_EXIT)";
        }
        if (!d_display->InjectKey(key)) return CascadeString("error: no window to take the key");
        return CascadeString("OK");
    }
    if (word == "screenshot") {
        // The file name is the rest of the line, spaces and all, but for a
        // size at its end.
        const std::string& text = line.str();
        // In "cascade screenshot my shot.png" the word is found at 8 and ends at 18; skipping the
        // space gives 19, so "my shot.png" is parsed whole.
        size_t at = text.find("screenshot") + strlen("screenshot");
        while (at < text.size() && text[at] == ' ') ++at;
        ScreenshotRequest request;
        std::string error;
        // A request that does not parse never reaches SaveScreenshot; whichever step fails, its
        // text in error becomes the reply.
        if (!ParseScreenshotRequest(text.substr(at), request, error) ||
            !d_display->SaveScreenshot(request.path, request.size, error)) {
            return CascadeString("error: ") + error;
        }
        return CascadeString("OK");
    }
    return CascadeString("Unknown cascade command: ") + line;
}

void CascadeApp::OnECPCommand(const CascadeString& command, CascadeString& reply) {
    reply = CascadeString("Unknown command: ") + command;
}

// An override may keep the reply and call it later, but must call it once, since the client waits
// for it.
void CascadeApp::OnECPCommandDeferred(const CascadeString& command, ECPReply reply) {
    CascadeString text;
    OnECPCommand(command, text);
    reply(text.str());
}

void CascadeApp::Deactivate() {
    d_active.store(false);
}

// d_active starts true, so OnActivate runs only after a Deactivate; the exchange lets just one of
// several callers see the change.
void CascadeApp::Activate() {
    if (d_active.exchange(true)) return;
    OnActivate();
}

void CascadeApp::ClearFocusWindow(bool redraw) {
    d_display->SetFocus(nullptr);
    if (redraw) d_display->RequestRepaint();
}

void CascadeApp::RegisterInactiveKeyInterest(bool interested) {
    d_inactive_key_interest = interested;
}
