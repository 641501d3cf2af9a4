#include <malloc.h>

#include <cstdio>

#include "app/lirava.h"
#include "diag/debug.h"
#include "diag/log.h"
#include "diag/log_levels.h"
#include "player/player.h"
#include "ui/screen.h"

namespace {
// Allocations from this size up are mappings of their own.
constexpr int LARGE_ALLOCATION_BYTES = 128 * 1024;
}  // namespace

int main(int argc, char** argv) {
    // The tables that live only while the library loads (the bulk filing's
    // table, sort buffers) go back to the system when freed. Left to itself,
    // glibc raises its mapping threshold as such tables are freed, so that
    // the next ones come from the heap and stay resident among what is
    // allocated after them: megabytes for a large library. A fixed threshold
    // keeps them apart.
    mallopt(M_MMAP_THRESHOLD, LARGE_ALLOCATION_BYTES);
    set_domain_levels_from_environment();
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
