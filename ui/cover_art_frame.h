#pragma once
// The part of a cover-art bitmap the windows draw: pictures are made
// 327 pixels square, and any larger one is cut to its top left corner.

#include "platform/image/cascade_geometry.h"

constexpr CascadeRect COVER_ART_FRAME{0, 0, 327, 327};
