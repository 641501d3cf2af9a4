// Start-up and shutdown of the application, in the order the rest of the
// system relies on: settings before the command line, the command line before
// the threads, the scanner joined before the player is asked to stop.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/core/atomic_file.h"
#include "scan/scan.h"

namespace {

// The most folders watched, from LIRAVA_WATCH_LIMIT (a positive number); 0,
// the system's own limit, when it is unset or not such a number (said once).
size_t watch_limit_from_environment() {
    const char* text = getenv("LIRAVA_WATCH_LIMIT");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    // Text left after the number refuses it: "12x" stops at the x. A number too large for long
    // long comes back as the largest one and is accepted.
    if (*end != '\0' || value <= 0) {
        LIRAVA_LOG(app_domain, LOG_ALWAYS,
                   "LIRAVA_WATCH_LIMIT=%s is not a positive number; it is ignored\n", text);
        return 0;
    }
    return static_cast<size_t>(value);
}

}  // namespace

// Returns true even when start-up fails: Terminate has been asked for by then, and carry_on keeps
// the scanner and the player from being started. STATE_STARTING is cleared only on the path that
// reaches the end.
bool LiravaApp::OnAppInit() {
    d_owned.debug = std::make_unique<LiravaDebug>(0xffff);
    d_debug = d_owned.debug.get();
    LiravaDebug::debug_flag = 1;

    set_state(STATE_STARTING | STATE_STOP);
    lock_data_directory();

    create_queues();

    LIRAVA_LOG(app_domain, LOG_ALWAYS, "Getting saved settings.\n");
    lirava_settings();
    // Needs both steps before it: create_queues made d_root_q, and lirava_settings filled the
    // d_cfg that says which menus are enabled.
    setup_root_q_menus();
    remove_abandoned_temporaries();

    LIRAVA_LOG(app_domain, LOG_ALWAYS, "Process command line arguments\n");
    bool carry_on = apply_command_line(GetArgc(), GetArgv());
    if (carry_on) {
        // Waits for the command line because -a changes d_use_id3lib.
        fix_extension_table(d_use_id3lib);
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "Setting up image path\n");
        const char* program = GetArgc() > 0 ? GetArgv()[0] : "";
        size_t keep = strlen(program);
        size_t name_length = strlen(GetAppName());
        // Cuts the application's name off the program path to leave its directory:
        // "/opt/lirava/lirava" has 18 characters, less 6 for "lirava" keeps 12, giving
        // "/opt/lirava//images/". A path no longer than the name keeps nothing, as the unsigned
        // subtraction would otherwise wrap round.
        keep = keep > name_length ? keep - name_length : 0;
        d_image_dir = CascadeString(program, keep) + "/images/";
        d_cover_art.set_image_dir(d_image_dir.c_str());

        RegisterECPCommand("liravaApp");
        RegisterECPCommand("rezeviRid");

        if (d_screen_factory) {
            d_owned.screen = d_screen_factory(*this);
            d_screen = d_owned.screen.get();
            d_screen->setup_fonts();
        }
        if (d_background || !d_screen) {
            ClearFocusWindow(false);
            Deactivate();
            RegisterInactiveKeyInterest(false);
            // A run that merely has no screen goes inactive too, but does not ask for the control
            // channel.
            if (d_background) RequireControlChannel();
        } else {
            LIRAVA_LOG(app_domain, LOG_ALWAYS, "Bring up main window\n");
            std::string error;
            if (!d_screen->open_main_window(error)) {
                LIRAVA_LOG(app_domain, LOG_ALWAYS, "Lirava: cannot bring up the main window: %s\n",
                           error.c_str());
                Terminate(LIRAVA_SCREEN_ERROR);
                carry_on = false;
            }
        }
    }
    if (carry_on) {
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "Starting system scan for Music files...\n");
        d_owned.scanner =
            std::make_unique<LiravaScan>(this, d_scan_paths, static_cast<int>(d_num_scan_paths),
                                         d_skip_scan, d_ignore_database, d_files_mode, false);
        d_scanner = d_owned.scanner.get();
        // The watch settings are filled in before start_scanner, since the scan then runs on its
        // own thread.
        d_scanner->d_watch = d_cfg.watch_folders != 0;
        d_scanner->d_watch_limit = watch_limit_from_environment();
        start_scanner();

        if (d_player_factory) {
            LIRAVA_LOG(app_domain, LOG_ALWAYS, "Starting player thread\n");
            d_owned.player = d_player_factory(*this);
            // Set before start() so that code reached from the new thread already finds the
            // pointer.
            d_player = d_owned.player.get();
            d_player->start();
        }

        clear_state(STATE_STARTING);
    }
    mem_check("OnAppInitFinished: ");
    return true;
}

void LiravaApp::lock_data_directory() {
    d_owned.data_lock = std::make_unique<CascadeDirectoryLock>(GetDataDirectory().str());
}

void LiravaApp::remove_abandoned_temporaries() {
    // A temporary file may belong to a write another player is still making, so nothing is removed
    // unless this process has the directory to itself.
    if (!d_owned.data_lock || !d_owned.data_lock->Alone()) {
        LIRAVA_LOG(app_domain, 2,
                   "Another player shares the data directory; temporary files stay\n");
        return;
    }
    if (d_database_path) {
        RemoveAbandonedTemporaries(d_database_path);
        RemoveAbandonedTemporaries(std::string(d_database_path) + DB_DAMAGED_COPY_SUFFIX);
        RemoveAbandonedTemporaries(std::string(d_database_path) + DB_STAMPS_SUFFIX);
    }
    RemoveAbandonedTemporaries(CascadeSettings::SectionPath(LIRAVA_SETTINGS_SECTION));
    // Comes after the removals: a player let in earlier could have its unfinished files taken for
    // leftovers.
    d_owned.data_lock->Share();
}

// The order matters: the scanner files songs into the queues and the player plays from them, so
// both have ended before delete_queues runs. The destructor of Owned later goes through much of
// this again and finds the queues already gone.
void LiravaApp::OnAppExit() {
    LIRAVA_LOG(app_domain, LOG_ALWAYS, "LiravaApp::OnExit  - Shuting down...\n");
    set_state(STATE_SCAN_ABORT);
    if (d_scanner) {
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "   waiting for scanner to stop.\n");
        // Watching is ended before the wait, as a scanner that stays to watch the folders would
        // otherwise not finish.
        d_scanner->stop_watching();
        d_scanner->WaitUntilFinished();
    }
    set_state(STATE_EXIT);
    if (d_player) {
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "   waiting for player to stop.\n");
        d_player->wait_until_finished();
    }
    if (d_screen && d_screen->has_main_window()) {
        LIRAVA_LOG(app_domain, 3, "   deleting main window\n");
        d_screen->close_main_window();
    }
    delete_queues();
    LIRAVA_LOG(app_domain, LOG_ALWAYS, "LiravaApp: Terminating...\n");
    Terminate(0);
}

// The three pointers are borrowed from d_owned.queues, which owns the queues. The root queue gets
// its menus later, from the settings, while the once queue's single menu is fixed here.
void LiravaApp::create_queues() {
    d_root_q = d_owned.queues.add("Music Library", QUEUE_REPEAT);
    d_play_q = d_owned.queues.add("Now Playing", QUEUE_REPEAT);
    d_once_q = d_owned.queues.add("Command Line", QUEUE_ONCE);
    for (LiravaQueue* queue : {d_root_q, d_play_q, d_once_q}) queue->set_listener(this);
    d_play_q->set_mode(0);
    d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
}

void LiravaApp::delete_queues() {
    // Lets OnAppExit and the destructor of Owned both call this; the second call finds three null
    // pointers and returns.
    if (!d_root_q && !d_play_q && !d_once_q) return;
    LIRAVA_LOG(app_domain, 3, "   deleting root queue\n");
    LIRAVA_LOG(app_domain, 3, "   deleting play queue\n");
    LIRAVA_LOG(app_domain, 3, "   deleting once queue\n");
    d_owned.queues.release();
    // d_active_q points at one of the released queues, so it is cleared with them rather than left
    // dangling.
    d_root_q = d_play_q = d_once_q = d_active_q = nullptr;
}
