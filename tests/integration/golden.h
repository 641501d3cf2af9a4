#pragma once
// Screenshots compared with the committed pictures in tests/golden/.

#include <string>
#include <vector>

#include "platform/image/cascade_geometry.h"

// Largest difference of a colour channel that still counts as the same.
constexpr int GOLDEN_CHANNEL_TOLERANCE = 24;
// Pixels that may differ beyond the tolerance (font rasterising noise).
constexpr long GOLDEN_PIXELS_ALLOWED = 200;

// Compares the PNG `actual` with tests/golden/`name`.png, ignoring the
// rectangles in `masked`. On a difference (or a missing golden picture) it
// returns a failure message naming the actual picture and a difference
// picture (differing pixels in red) written into build/golden-failures/.
// With LIRAVA_UPDATE_GOLDEN=1 in the environment a missing or different
// golden picture is replaced by `actual` instead.
std::string CompareWithGolden(const std::string& actual, const std::string& name,
                              const std::vector<CascadeRect>& masked = {});

// True when the rectangle `area` of the two PNG pictures is the same
// within the tolerance.
bool SameArea(const std::string& first, const std::string& second, CascadeRect area);

// The pixels of `area` in the PNG `png` drawn in an orange of the interface
// (much more red than blue); -1 when the picture cannot be read.
long OrangePixels(const std::string& png, CascadeRect area);
