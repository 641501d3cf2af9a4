// Scanning again from the options window: the old scan ends first, then the
// scanner runs in rescan mode, and that run empties the queues before it walks.

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "app/lirava.h"
#include "diag/log.h"
#include "scan/scan.h"

bool LiravaApp::start_scanner() {
    if (!d_scanner) return false;
    {
        CascadeLock guard(d_rescan_mutex);
        d_scan_active = true;
    }
    if (d_scanner->Start(false)) return true;
    CascadeLock guard(d_rescan_mutex);
    d_scan_active = false;
    return false;
}

bool LiravaApp::scan_active() {
    CascadeLock guard(d_rescan_mutex);
    return d_scan_active;
}

bool LiravaApp::scan_running_or_due() {
    CascadeLock guard(d_rescan_mutex);
    return d_scan_active || d_rescan_pending;
}

void LiravaApp::rescan_library() {
    LIRAVA_LOG(scan_domain, 7, "Re-scan: Stopping music playback.\n");
    d_playback.stop();
    bool running = false;
    {
        CascadeLock guard(d_rescan_mutex);
        running = d_scan_active;
        // Its end (scan_finished) posts the rest.
        if (running) d_rescan_pending = true;
    }
    if (running) {
        LIRAVA_LOG(scan_domain, 7, "Re-scan: Stopping the scan in progress.\n");
        set_state(STATE_SCAN_ABORT);
        return;
    }
    empty_and_rescan();
}

void LiravaApp::empty_and_rescan() {
    {
        CascadeLock guard(d_rescan_mutex);
        // Asked for again after the scan it waited for had started.
        if (d_scan_active) {
            d_rescan_pending = true;
            return;
        }
        // Taken now (scan_finished leaves it set until this runs), so the
        // request counts as due until its own run has begun.
        d_rescan_pending = false;
    }
    if (!d_scanner || is_state(STATE_EXIT)) return;
    // The run has reported the end of its walk; what is left of it is a
    // memory report and the watching of the folders, which ends now.
    d_scanner->stop_watching();
    d_scanner->WaitUntilFinished();
    clear_state(STATE_SCAN_ABORT);
    {
        CascadeLock guard(d_rescan_mutex);
        d_rescan_menus = root_menus();
    }

    if (!d_next_scan_path.IsEmpty()) {
        char* path = strdup(d_next_scan_path.c_str());
        if (path) {
            if (d_num_scan_paths == 0) d_num_scan_paths = 1;
            free(d_scan_paths[0]);
            d_scan_paths[0] = path;
            if (d_scanner->d_num_paths < 1) d_scanner->d_num_paths = 1;
            d_next_scan_path = CascadeString();
        }
    }

    // The run empties the queues before it walks (rescan_begins).
    d_scanner->d_update = true;
    start_scanner();
}

void LiravaApp::rescan_begins() {
    std::vector<RootMenu> menus;
    {
        CascadeLock guard(d_rescan_mutex);
        menus = d_rescan_menus;
    }
    LIRAVA_LOG(scan_domain, 7, "Re-scan: Clearing existing queues.\n");
    auto began = std::chrono::steady_clock::now();
    d_play_q->clear_queue(0);
    d_once_q->clear_queue(0);
    d_root_q->clear_queue(1);
    // Emptying waits for the player to leave the entry it plays.
    LIRAVA_LOG(scan_domain, 7, "Re-scan: Queues cleared in %lld ms\n",
               static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - began)
                                          .count()));
    d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    for (const RootMenu& menu : menus) d_root_q->add_menu_node(menu.name.c_str(), menu.flags);
    LIRAVA_LOG(scan_domain, 7, "Re-scan: Starting re-scan.\n");
}
