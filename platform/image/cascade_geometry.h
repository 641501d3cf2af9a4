#pragma once
// Points, sizes, rectangles and colours of the framework's graphics.

#include <cstdint>

struct CascadePoint {
    int x = 0;
    int y = 0;
};

struct CascadeDims {
    int width = 0;
    int height = 0;
};

// x, y, width, height; empty when either size is not positive.
struct CascadeRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // The part of this rectangle that lies inside `other` (empty when none).
    CascadeRect Intersect(const CascadeRect& other) const;
};

// The part of `wanted` that fits both a source picture of `source_size` and a
// target of `target_size` when drawn at `at`; `at` moves with the cut. Empty
// when nothing of it is drawn.
CascadeRect ClipCopy(CascadePoint& at, CascadeRect wanted, CascadeDims source_size,
                     CascadeDims target_size);

struct CascadeColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
};
