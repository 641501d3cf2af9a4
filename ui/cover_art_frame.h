#pragma once
// The part of a cover-art bitmap the windows draw: the cover art is scaled to
// 327 pixels square (LiravaCoverArt::ART_SIDE), and this frame shows no more.

#include "platform/image/cascade_geometry.h"

constexpr CascadeRect COVER_ART_FRAME{0, 0, 327, 327};
