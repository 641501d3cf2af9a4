// The main window's progress bar.

#include "ui/progress_bar.h"

namespace {

constexpr CascadeColor TRACK{48, 56, 74, 255};
constexpr CascadeColor FILL{240, 160, 60, 255};

}  // namespace

int progress_fill_width(unsigned long elapsed_ms, unsigned long duration_ms, int width) {
    if (duration_ms == 0) return -1;
    if (width <= 0) return 0;
    // Past this line `elapsed_ms` is below `duration_ms`, so the quotient is below `width` and
    // fits an int. The division rounds down: 60,000 ms of 240,000 in 555 pixels give 138, not
    // 138.75.
    if (elapsed_ms >= duration_ms) return width;
    // In 64 bits: hours of milliseconds times a bar's width fit easily.
    return static_cast<int>(static_cast<unsigned long long>(elapsed_ms) *
                            static_cast<unsigned long long>(width) / duration_ms);
}

void draw_progress_bar(CascadeBitmap& bitmap, CascadeRect box, unsigned long elapsed_ms,
                       unsigned long duration_ms) {
    const int fill = progress_fill_width(elapsed_ms, duration_ms, box.width);
    if (fill < 0) return;
    bitmap.FillRect(box, TRACK);
    // At a fill of 0, as when a song starts, only the track shows.
    if (fill > 0) bitmap.FillRect({box.x, box.y, fill, box.height}, FILL);
}
