// Start-up and shutdown of the application, in the order the rest of the
// system relies on: settings before the command line, the command line before
// the threads, the scanner joined before the player is asked to stop.

#include <cstdio>
#include <cstring>

#include "app/lirava.h"

bool LiravaApp::OnAppInit() {
    d_debug = new LiravaDebug(0xffff);
    LiravaDebug::debug_flag = 1;

    d_state = 0;
    set_state(STATE_STARTING | STATE_STOP);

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

        clear_state(STATE_STARTING);
    }
    mem_check("OnAppInitFinished: ");
    return true;
}

void LiravaApp::OnAppExit() {
    dbg_printf("LiravaApp::OnExit  - Shuting down...\n");
    set_state(STATE_SCAN_ABORT);
    set_state(STATE_EXIT);
    printf("LiravaApp: Terminating...\n");
    fflush(stdout);
    Terminate(0);
}
