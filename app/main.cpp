#include <cstdio>

#include "app/lirava.h"
#include "diag/debug.h"
#include "player/player.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
    int result;
    {
        LiravaApp app;
        app.d_player_factory = [](LiravaApp& owner) -> std::unique_ptr<LiravaPlayerControl> {
            return std::make_unique<LiravaThread>(owner);
        };
        app.d_screen_factory = make_lirava_screen;
        printf("%s starting up...\n", LIRAVA_VERSION_TEXT);
        mem_check("Startup: ");
        result = app.Run(argc, argv);
        printf("Lirava: return from app.Run: %d\n", result);
        fflush(stdout);
    }
    return result;
}
