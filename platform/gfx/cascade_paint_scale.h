#pragma once
// How a paint target's layout coordinates (the 1280x720 coordinates every
// window draws in) map to its pixels when the screen is composed at another
// size. Every box is mapped through its edges, each edge rounded from the
// screen's layout coordinate, so boxes that touch in the layout touch in
// pixels at any scale, with neither a gap nor an overlap between them.

#include <cmath>

#include "platform/image/cascade_geometry.h"

struct CascadePaintScale {
    double factor = 1.0;  // pixels per layout unit
    CascadePoint origin;  // the target's top left on the screen, in layout units
    CascadeDims size;     // the target's size in layout units

    // Layout units are pixels: nothing to map.
    bool IsIdentity() const { return factor == 1.0; }

    // The pixel edge of the layout coordinate `at` counted from the screen's
    // (or a picture's) top left.
    int Edge(int at) const { return static_cast<int>(std::floor(at * factor + 0.5)); }
    // The pixel size of a picture of `dims` layout units.
    CascadeDims Pixels(CascadeDims dims) const { return {Edge(dims.width), Edge(dims.height)}; }

    // A point of the target (layout units from its top left) in the target's pixels.
    CascadePoint ToPixels(CascadePoint point) const {
        return {Edge(origin.x + point.x) - Edge(origin.x),
                Edge(origin.y + point.y) - Edge(origin.y)};
    }
    // A box of the target in the target's pixels, through its two corners.
    CascadeRect ToPixels(CascadeRect box) const {
        CascadePoint top_left = ToPixels(CascadePoint{box.x, box.y});
        CascadePoint bottom_right = ToPixels(CascadePoint{box.x + box.width, box.y + box.height});
        return {top_left.x, top_left.y, bottom_right.x - top_left.x, bottom_right.y - top_left.y};
    }
};
