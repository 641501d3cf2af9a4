/*
 * Computes the overlap of two rectangles; those that merely touch give an empty one.
 */
#include "platform/cascade_geometry.h"

#include <algorithm>

CascadeRect CascadeRect::Intersect(const CascadeRect& other) const {
    if (IsEmpty() || other.IsEmpty()) return {};
    // 64-bit ends: x + width of two ints cannot overflow there.
    int64_t left = std::max<int64_t>(x, other.x);
    int64_t top = std::max<int64_t>(y, other.y);
    int64_t right = std::min<int64_t>(int64_t{x} + width, int64_t{other.x} + other.width);
    int64_t bottom = std::min<int64_t>(int64_t{y} + height, int64_t{other.y} + other.height);
    // Spans 0 to 10 and 10 to 20 give left 10 and right 10, so nothing overlaps.
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}
