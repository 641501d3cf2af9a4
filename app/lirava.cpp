/*
 * Ties the application's shutdown to what it owns and keeps the list of scan paths. The
 * constructor installs the text pool, and the destructor of Owned removes it last, after the
 * threads and song records are gone.
 */
#include "app/lirava.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "library/library_text.h"
#include "scan/scan.h"

LiravaApp::LiravaApp() : CascadeApp("lirava") {
    install_text_pool(&d_strings);
}

LiravaApp::Owned::~Owned() {
    // An append still fetching has been interrupted by the scan abort.
    d_app.d_slow_work.finish();
    scanner.reset();
    if (player) {
        // Set before the wait, because set_state wakes a player sleeping in wait_state so that it
        // can see the exit bit.
        d_app.set_state(STATE_EXIT);
        player->wait_until_finished();
        player.reset();
        d_app.d_player = nullptr;
    }
    d_app.d_screen = nullptr;
    screen.reset();
    d_app.delete_queues();
    // The scanner was handed this very array, so the paths are freed only once it is gone.
    d_app.clear_scan_path();
    free(d_app.d_database_path);
    free(d_app.d_favorite_path);
    free(d_app.d_playlist_path);
    d_app.d_database_path = d_app.d_favorite_path = d_app.d_playlist_path = nullptr;
    d_app.d_debug = nullptr;
    d_app.d_scanner = nullptr;
    debug.reset();
    install_text_pool(nullptr);
}

void LiravaApp::set_scan_path(const char* path) {
    if (!path) return;
    if (d_num_scan_paths >= LIRAVA_MAX_SCAN_PATHS) {
        LIRAVA_LOG(app_domain, LOG_ALWAYS,
                   "Can't add %s, only 10 directory paths supported at this time\n", path);
        return;
    }
    char* copy = strdup(path);
    if (!copy) {
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "set_scan_path: Failed to allocate memory for %s\n",
                   path);
        return;
    }
    d_scan_paths[d_num_scan_paths++] = copy;
}

void LiravaApp::clear_scan_path() {
    // Unused slots are null, which free accepts; nulling the rest makes a second call harmless.
    for (char*& path : d_scan_paths) {
        free(path);
        path = nullptr;
    }
    d_num_scan_paths = 0;
}

void LiravaApp::OnActivate() {
    if (d_background) Deactivate();
}
