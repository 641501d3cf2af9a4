#pragma once
// The main window's progress bar: how much of the song playing has been
// heard, as an orange fill on a dark track.

#include "platform/gfx/cascade_bitmap.h"

// Where the bar lies: on the divider under the song texts, inside the Now
// Playing panel.
constexpr CascadeRect PROGRESS_BAR{55, 263, 555, 8};

// The width of the fill in a bar `width` pixels wide, `elapsed_ms` into a
// song of `duration_ms`: 0 to `width`, never more (a position past the end
// fills the bar); -1 when the duration is unknown (a stream), which has no
// bar.
int progress_fill_width(unsigned long elapsed_ms, unsigned long duration_ms, int width);

// Draws the bar in `box` on `bitmap`; nothing when the duration is unknown.
// The framework thread.
void draw_progress_bar(CascadeBitmap& bitmap, CascadeRect box, unsigned long elapsed_ms,
                       unsigned long duration_ms);
