/*
 * Cuts rectangles against each other and against picture bounds. ClipCopy uses Intersect twice,
 * first in source and then in target coordinates, and carries each cut over to the other side so
 * both keep naming the same pixels. Sums run in 64 bits and return to int once they are known to
 * fit.
 */
#include "platform/image/cascade_geometry.h"

#include <algorithm>

CascadeRect CascadeRect::Intersect(const CascadeRect& other) const {
    if (IsEmpty() || other.IsEmpty()) return {};
    // 64-bit ends: x + width of two ints cannot overflow there.
    int64_t left = std::max<int64_t>(x, other.x);
    int64_t top = std::max<int64_t>(y, other.y);
    int64_t right = std::min<int64_t>(int64_t{x} + width, int64_t{other.x} + other.width);
    int64_t bottom = std::min<int64_t>(int64_t{y} + height, int64_t{other.y} + other.height);
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// With `wanted` {-2, 0, 10, 10}, an 8 x 8 source, a 10 x 10 target and `at` (5, 5), the source cut
// leaves {0, 0, 8, 8} and moves the position to (7, 5); the target cut then leaves {0, 0, 3, 5}.
// An empty result leaves `at` unchanged.
CascadeRect ClipCopy(CascadePoint& at, CascadeRect wanted, CascadeDims source_size,
                     CascadeDims target_size) {
    CascadeRect from = wanted.Intersect({0, 0, source_size.width, source_size.height});
    if (from.IsEmpty()) return {};
    int64_t x = int64_t{at.x} + (from.x - wanted.x);
    int64_t y = int64_t{at.y} + (from.y - wanted.y);
    if (x > INT32_MAX || y > INT32_MAX || x < INT32_MIN || y < INT32_MIN) return {};
    CascadeRect to =
        CascadeRect{static_cast<int>(x), static_cast<int>(y), from.width, from.height}.Intersect(
            {0, 0, target_size.width, target_size.height});
    if (to.IsEmpty()) return {};
    from.x += to.x - static_cast<int>(x);
    from.y += to.y - static_cast<int>(y);
    from.width = to.width;
    from.height = to.height;
    at = {to.x, to.y};
    return from;
}
