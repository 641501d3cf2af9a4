// Drawing on a bitmap under a paint scale: boxes and windows that touch in
// the 1280x720 layout touch in pixels at any scale, text is drawn at the
// scaled size, pictures are scaled, and without a scale nothing changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_paint_scale.h"

namespace {

constexpr uint32_t BLACK = 0x000000ff;
constexpr CascadeColor GREEN{0, 200, 0, 255};
constexpr CascadeColor BLUE{0, 0, 200, 255};
constexpr CascadeColor WHITE{255, 255, 255, 255};

// The scales of the screens: 1080p, 1366x768, 4K, and a small screenshot.
constexpr double FACTORS[] = {1.5, 1366.0 / 1280.0, 3.0, 0.25, 1.0};

// Boxes of odd sizes at odd places, side by side and one above the other,
// painted in two windows side by side (one starting at x 333): the whole
// area is covered, with no seam, and every pixel is drawn once.
TEST(PaintScale, BoxesThatTouchInTheLayoutTouchInPixels) {
    constexpr CascadeRect AREA{0, 0, 667, 301};
    constexpr int SPLIT = 333;
    for (double factor : FACTORS) {
        SCOPED_TRACE(factor);
        const CascadePaintScale screen{factor, {}, {}};
        const CascadeRect pixels = screen.ToPixels(AREA);
        CascadeBitmap frame;
        ASSERT_TRUE(frame.Create({pixels.width, pixels.height}));
        for (CascadeRect window : {CascadeRect{0, 0, SPLIT, AREA.height},
                                   CascadeRect{SPLIT, 0, AREA.width - SPLIT, AREA.height}}) {
            const CascadeRect window_pixels = screen.ToPixels(window);
            CascadeBitmap view;
            ASSERT_TRUE(view.Create({window_pixels.width, window_pixels.height}));
            view.SetPaintScale({factor, {window.x, window.y}, {window.width, window.height}});
            EXPECT_EQ(view.GetRect().width, window.width) << "the window sees its layout size";
            // Stripes of 7 and 11 layout units in alternating colours.
            int row = 0;
            for (int y = 0; y < window.height; y += 7, ++row) {
                int column = 0;
                for (int x = 0; x < window.width; x += 11, ++column) {
                    view.FillRect({x, y, 11, 7}, (row + column) % 2 ? GREEN : BLUE);
                }
            }
            view.SetPaintScale(CascadePaintScale());
            frame.Blit({window_pixels.x, window_pixels.y}, view, view.GetRect());
        }
        long uncovered = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) uncovered += frame.GetPixel(x, y) == BLACK;
        }
        EXPECT_EQ(uncovered, 0);
    }
}

// A box drawn in a window at any place lands on the pixels the same box has
// on the screen: a window's origin adds no rounding of its own.
TEST(PaintScale, AWindowsBoxesLandWhereTheScreensDo) {
    for (double factor : FACTORS) {
        const CascadePaintScale screen{factor, {}, {}};
        for (CascadePoint origin :
             {CascadePoint{0, 0}, CascadePoint{333, 77}, CascadePoint{-41, 5}}) {
            const CascadePaintScale window{factor, origin, {500, 300}};
            for (CascadeRect box : {CascadeRect{1, 1, 1, 1}, CascadeRect{55, 132, 560, 29}}) {
                const CascadeRect in_window = window.ToPixels(box);
                const CascadeRect on_screen =
                    screen.ToPixels({origin.x + box.x, origin.y + box.y, box.width, box.height});
                EXPECT_EQ(in_window.x + screen.Edge(origin.x), on_screen.x) << factor;
                EXPECT_EQ(in_window.y + screen.Edge(origin.y), on_screen.y) << factor;
                EXPECT_EQ(in_window.width, on_screen.width) << factor;
                EXPECT_EQ(in_window.height, on_screen.height) << factor;
            }
        }
    }
}

// The extent of the pixels that are not black (a bitmap without a paint scale).
CascadeRect inked(const CascadeBitmap& bitmap) {
    const CascadeRect all = {0, 0, bitmap.GetRect().width, bitmap.GetRect().height};
    int left = all.width, top = all.height, right = -1, bottom = -1;
    for (int y = 0; y < all.height; ++y) {
        for (int x = 0; x < all.width; ++x) {
            if (bitmap.GetPixel(x, y) == BLACK) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? CascadeRect{} : CascadeRect{left, top, right - left + 1, bottom - top + 1};
}

// Text and pictures take the scale: a text is as wide as it is in the font
// at the scaled size (rendered there, not stretched), and a picture covers
// its box's pixels.
TEST(PaintScale, TextAndPicturesAreDrawnAtTheScale) {
    const CascadeFont font("system", 0, 20);
    const char* text = "Golden Days";
    for (double factor : {1.0, 1.5, 3.0}) {
        SCOPED_TRACE(factor);
        const CascadeDims layout{300, 60};
        const CascadePaintScale scale{factor, {0, 0}, layout};
        CascadeBitmap written;
        ASSERT_TRUE(written.Create(scale.Pixels(layout)));
        written.SetPaintScale(scale);
        written.DrawText(font, {0, 0, 300, 60}, text, WHITE, CascadeBitmap::TEXT_SINGLE_LINE);
        written.SetPaintScale(CascadePaintScale());
        const int width = CascadeBitmap::MeasureText(font.Scaled(factor), text).width;
        EXPECT_NEAR(inked(written).width, width, 2 * factor + 1);
        EXPECT_NEAR(width, CascadeBitmap::MeasureText(font, text).width * factor, 4 * factor);

        CascadeBitmap picture;
        ASSERT_TRUE(picture.Create({10, 4}));
        picture.FillRect(picture.GetRect(), WHITE);
        CascadeBitmap target;
        ASSERT_TRUE(target.Create(scale.Pixels(layout)));
        target.SetPaintScale(scale);
        target.Blit({7, 3}, picture, picture.GetRect());
        target.SetPaintScale(CascadePaintScale());
        const CascadeRect drawn = inked(target);
        const CascadeRect wanted = scale.ToPixels(CascadeRect{7, 3, 10, 4});
        EXPECT_EQ(drawn.x, wanted.x);
        EXPECT_EQ(drawn.y, wanted.y);
        EXPECT_EQ(drawn.width, wanted.width);
        EXPECT_EQ(drawn.height, wanted.height);
    }
}

}  // namespace
