// Start-up and shutdown of the application, in the order the rest of the
// system relies on: settings before the command line, the command line before
// the threads, the scanner joined before the player is asked to stop.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/lirava.h"
#include "scan/scan.h"

bool LiravaApp::OnAppInit() {
    d_owned.debug = std::make_unique<LiravaDebug>(0xffff);
    d_debug = d_owned.debug.get();
    LiravaDebug::debug_flag = 1;

    set_state(STATE_STARTING | STATE_STOP);

    create_queues();

    dbg_printf("Getting saved settings.\n");
    lirava_settings();
    setup_root_q_menus();

    dbg_printf("Process command line arguments\n");
    bool carry_on = apply_command_line(GetArgc(), GetArgv());
    if (carry_on) {
        fix_extension_table(d_use_id3lib);
        dbg_printf("Setting up image path\n");
        const char* program = GetArgc() > 0 ? GetArgv()[0] : "";
        size_t keep = strlen(program);
        size_t name_length = strlen(GetAppName());
        keep = keep > name_length ? keep - name_length : 0;
        d_image_dir = CascadeString(program, keep) + "/images/";
        d_cover_art.set_image_dir(d_image_dir.c_str());

        RegisterECPCommand("liravaApp");
        RegisterECPCommand("rezeviRid");

        if (d_background) {
            ClearFocusWindow(false);
            Deactivate();
            RegisterInactiveKeyInterest(false);
        }

        dbg_printf("Starting system scan for Music files...\n");
        d_owned.scanner =
            std::make_unique<LiravaScan>(this, d_scan_paths, static_cast<int>(d_num_scan_paths),
                                         d_skip_scan, d_ignore_database, d_files_mode, false);
        d_scanner = d_owned.scanner.get();
        d_scanner->Start(false);

        if (d_player_factory) {
            dbg_printf("Starting player thread\n");
            d_owned.player = d_player_factory(*this);
            d_player = d_owned.player.get();
            d_player->start();
        }

        clear_state(STATE_STARTING);
    }
    mem_check("OnAppInitFinished: ");
    return true;
}

void LiravaApp::OnAppExit() {
    dbg_printf("LiravaApp::OnExit  - Shuting down...\n");
    set_state(STATE_SCAN_ABORT);
    if (d_scanner) {
        dbg_printf("   waiting for scanner to stop.\n");
        d_scanner->WaitUntilFinished();
    }
    set_state(STATE_EXIT);
    if (d_player) {
        dbg_printf("   waiting for player to stop.\n");
        d_player->wait_until_finished();
    }
    delete_queues();
    printf("LiravaApp: Terminating...\n");
    fflush(stdout);
    Terminate(0);
}

void LiravaApp::create_queues() {
    d_root_q = d_owned.queues.add("Music Library", QUEUE_REPEAT);
    d_play_q = d_owned.queues.add("Now Playing", QUEUE_REPEAT);
    d_once_q = d_owned.queues.add("Command Line", QUEUE_ONCE);
    for (LiravaQueue* queue : {d_root_q, d_play_q, d_once_q}) queue->set_listener(this);
    d_play_q->set_mode(0);
    d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
}

void LiravaApp::delete_queues() {
    if (!d_root_q && !d_play_q && !d_once_q) return;
    LIRAVA_LOG(3, "   deleting root queue\n");
    LIRAVA_LOG(3, "   deleting play queue\n");
    LIRAVA_LOG(3, "   deleting once queue\n");
    d_owned.queues.release();
    d_root_q = d_play_q = d_once_q = d_active_q = nullptr;
}
