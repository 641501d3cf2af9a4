/*
 * Builds the application, gives it the factories that make its player and its screen, and then
 * runs it. The inner block destroys the application before main returns the run's result.
 */
#include <cstdio>

#include "app/lirava.h"
#include "diag/debug.h"
#include "diag/log.h"
#include "diag/log_levels.h"
#include "player/player.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
    set_domain_levels_from_environment();
    // Declared outside the block, because it must outlive the application.
    int result;
    {
        LiravaApp app;
        app.d_player_factory = [](LiravaApp& owner) -> std::unique_ptr<LiravaPlayerControl> {
            return std::make_unique<LiravaThread>(owner);
        };
        app.d_screen_factory = make_lirava_screen;
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "%s starting up...\n", LIRAVA_VERSION_TEXT);
        mem_check("Startup: ");
        result = app.Run(argc, argv);
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "Lirava: return from app.Run: %d\n", result);
    }
    return result;
}
