// The time to paint the main window once into the 1280x720 off-screen
// picture (images, texts, buttons and status bar), idle and with a song
// playing and another coming.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/lirava.h"
#include "library/library_text.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_screen.h"
#include "ui/window.h"

namespace {

void BM_PaintMainWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LiravaApp app;
    LiravaQueueOwner queues;
    app.d_image_dir = CascadeString(LIRAVA_SOURCE_DIR "/images/");
    app.d_root_q = queues.add("Music Library", QUEUE_REPEAT);
    app.d_play_q = queues.add("Now Playing", QUEUE_REPEAT);
    app.d_once_q = queues.add("Command Line", QUEUE_ONCE);
    app.set_state(STATE_STOP);
    LiravaWindow window(app.GetDisplay(), app);
    window.SetRectAbsolute(CascadeScreen().GetRect());
    window.Materialize(1);
    for (auto _ : state) app.GetDisplay().RepaintNow();
}
BENCHMARK(BM_PaintMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
