// Start-up and shutdown of the application, in the order the rest of the
// system relies on: settings before the command line, the command line before
// the threads, the scanner joined before the player is asked to stop.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/lirava.h"
#include "scan/scan.h"

bool LiravaApp::OnAppInit() {
    d_debug = new LiravaDebug(0xffff);
    LiravaDebug::debug_flag = 1;

    d_state = 0;
    set_state(STATE_STARTING | STATE_STOP);

    d_root_q = new LiravaQueue("Music Library", QUEUE_REPEAT);
    d_play_q = new LiravaQueue("Now Playing", QUEUE_REPEAT);
    d_once_q = new LiravaQueue("Command Line", QUEUE_ONCE);
    for (LiravaQueue* queue : {d_root_q, d_play_q, d_once_q}) queue->set_listener(this);
    d_play_q->set_mode(0);
    d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);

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

        RegisterECPCommand("liravaApp");
        RegisterECPCommand("rezeviRid");

        if (d_background) {
            ClearFocusWindow(false);
            Deactivate();
            RegisterInactiveKeyInterest(false);
        }

        dbg_printf("Starting system scan for Music files...\n");
        d_scanner = new LiravaScan(this, d_scan_paths, static_cast<int>(d_num_scan_paths), d_skip_scan,
                                   d_ignore_database, d_files_mode, false);
        d_scanner->Start(false);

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
    delete_queues();
    printf("LiravaApp: Terminating...\n");
    fflush(stdout);
    Terminate(0);
}

void LiravaApp::delete_queues() {
    // Records are shared by the nodes of every queue, so they are freed only
    // after all three trees are gone.
    std::vector<_obj_info*> records;
    auto collect = [](_obj_info* info, void* user) {
        static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
    };
    struct QueueSlot {
        LiravaQueue** queue;
        const char* message;
    };
    const QueueSlot slots[] = {{&d_root_q, "   deleting root queue\n"},
                               {&d_play_q, "   deleting play queue\n"},
                               {&d_once_q, "   deleting once queue\n"}};
    for (const QueueSlot& slot : slots) {
        if (!*slot.queue) continue;
        LIRAVA_LOG(3, "%s", slot.message);
        (*slot.queue)->enumerate_records(collect, &records);
        delete *slot.queue;
        *slot.queue = nullptr;
    }
    d_active_q = nullptr;
    for (_obj_info* info : records) free(info);
}
