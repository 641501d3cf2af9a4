/*
 * Checks a bitmap's whole life in memory: creating, loading from PNG, filling, blitting, scaling
 * and copying raw pixels. Each test builds its own small bitmaps and reads single pixels back as
 * 32-bit words with red in the top byte and alpha in the lowest. The pixels are picked at corners
 * and on both sides of a clipped edge, where an offset error would show.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/cascade_bitmap.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t RED = 0xff0000ff;
constexpr uint32_t BLACK = 0x000000ff;

uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Widening to uint32_t comes before the shift, because a uint8_t promotes to int and 255 << 24
    // does not fit in a signed int. For example, rgba(1, 0, 0, 255) gives 0x010000ff.
    return uint32_t{r} << 24 | uint32_t{g} << 16 | uint32_t{b} << 8 | a;
}

// A PNG of `width` x `height` filled with `pixel` (RGBA word), saved by SDL_image.
std::string write_png(const TempDir& dir, const char* name, int width, int height, uint32_t pixel) {
    // RGBA8888 is a packed format with red in the high byte, so the pixel word can go to
    // SDL_FillRect without conversion.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_FillRect(surface, nullptr, pixel);
    std::string path = dir / name;
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    return path;
}

TEST(CascadeBitmap, CreateRefusesSidesOutsideTheLimit) {
    CascadeBitmap bitmap;
    for (CascadeDims bad :
         {CascadeDims{0, 10}, CascadeDims{10, -1}, CascadeDims{CascadeBitmap::MAX_SIDE + 1, 1}}) {
        EXPECT_FALSE(bitmap.Create(bad));
        EXPECT_TRUE(bitmap.IsEmpty());
    }
    ASSERT_TRUE(bitmap.Create({3, 2}));
    EXPECT_EQ(bitmap.GetRect().width, 3);
    EXPECT_EQ(bitmap.GetRect().height, 2);
    // A new bitmap is opaque black. A read outside it gives 0, which differs from BLACK by its
    // alpha byte.
    EXPECT_EQ(bitmap.GetPixel(2, 1), BLACK);
    EXPECT_EQ(bitmap.GetPixel(3, 0), 0u);
}

TEST(CascadeBitmap, LoadsPngAndRefusesDamagedOrHugeFiles) {
    TempDir dir;
    CascadeBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromBitmapFile(write_png(dir, "red.png", 4, 5, RED).c_str()));
    EXPECT_EQ(bitmap.GetRect().width, 4);
    EXPECT_EQ(bitmap.GetPixel(3, 4), RED);

    // A header announcing 100000 x 100000 pixels is refused before decoding.
    static const char HUGE_HEADER[] =
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0";
    // The length is passed explicitly because the header contains NUL bytes, at which a plain C
    // string would end; the -1 drops the literal's own terminator.
    std::string huge(HUGE_HEADER, sizeof HUGE_HEADER - 1);
    EXPECT_FALSE(bitmap.CreateFromBitmapFile(dir.write_file("huge.png", huge).c_str()));
    // The red picture loaded before must be gone: a failed load leaves the bitmap empty, not with
    // its old content.
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_FALSE(bitmap.CreateFromBitmapFile(dir.write_file("junk.png", "not a picture").c_str()));
    EXPECT_FALSE(bitmap.CreateFromBitmapFile((dir / "missing.png").c_str()));
}

TEST(CascadeBitmap, BlitBlendsByAlphaAndClips) {
    CascadeBitmap target, source;
    ASSERT_TRUE(target.Create({4, 4}));
    ASSERT_TRUE(source.Create({3, 3}));
    source.FillRect(source.GetRect(), {255, 0, 0, 255});
    source.FillRect({0, 0, 1, 1}, {0, 0, 0, 0});  // a transparent corner

    // Source pixel (0, 0) lands on (2, 2) and (1, 1) lands on (3, 3); the source's last row and
    // column fall outside.
    target.Blit({2, 2}, source, source.GetRect());  // hangs over the edge
    EXPECT_EQ(target.GetPixel(2, 2), BLACK);        // transparent: unchanged
    EXPECT_EQ(target.GetPixel(3, 3), RED);
    EXPECT_EQ(target.GetPixel(1, 1), BLACK);

    // Only source pixel (2, 2) still hits the target, at (0, 0). Its neighbour (1, 0) would need
    // source column 3, which does not exist.
    target.Blit({-2, -2}, source, source.GetRect());  // hangs over the other edge
    EXPECT_EQ(target.GetPixel(0, 0), RED);
    EXPECT_EQ(target.GetPixel(1, 0), BLACK);

    CascadeBitmap empty;
    target.Blit({0, 0}, empty, empty.GetRect());
    EXPECT_EQ(target.GetPixel(0, 0), RED);
}

TEST(CascadeBitmap, ScaleToStretchesTheWholePicture) {
    CascadeBitmap bitmap;
    EXPECT_FALSE(bitmap.ScaleTo({10, 10}));  // empty
    ASSERT_TRUE(bitmap.Create({40, 40}));
    bitmap.FillRect({20, 0, 20, 40}, {255, 0, 0, 255});  // right half red
    // The colour edge moves from column 20 of 40 to column 50 of 100. Columns 10 and 90 are far
    // enough from it that smoothing at the edge cannot affect them.
    ASSERT_TRUE(bitmap.ScaleTo({100, 50}));
    EXPECT_EQ(bitmap.GetRect().width, 100);
    EXPECT_EQ(bitmap.GetRect().height, 50);
    EXPECT_EQ(bitmap.GetPixel(10, 25), BLACK);
    EXPECT_EQ(bitmap.GetPixel(90, 25), RED);
    // A refused size leaves the bitmap as it was, still 100 wide.
    EXPECT_FALSE(bitmap.ScaleTo({0, 5}));
    EXPECT_EQ(bitmap.GetRect().width, 100);
}

TEST(CascadeBitmap, CopyPixelsTakesTheSourceRectangleClipped) {
    const uint32_t pixels[6] = {rgba(1, 0, 0, 255), rgba(2, 0, 0, 255), rgba(3, 0, 0, 255),
                                rgba(4, 0, 0, 255), rgba(5, 0, 0, 255), rgba(6, 0, 0, 255)};
    CascadeBitmap target;
    ASSERT_TRUE(target.Create({2, 2}));
    // Starting at column 1 of a 3-pixel row leaves 2 columns and 2 rows, so target (1, 1) comes
    // from index 1 * 3 + 2 = 5.
    target.CopyPixels({0, 0}, pixels, {3, 2}, {1, 0, 5, 5});  // source rectangle too large: cut
    EXPECT_EQ(target.GetPixel(0, 0), pixels[1]);
    EXPECT_EQ(target.GetPixel(1, 1), pixels[5]);
    // Only one pixel fits at (1, 1); (0, 1) keeps the value from the first copy.
    target.CopyPixels({1, 1}, pixels, {3, 2}, {0, 0, 3, 2});
    EXPECT_EQ(target.GetPixel(1, 1), pixels[0]);
    EXPECT_EQ(target.GetPixel(0, 1), pixels[4]);
}

}  // namespace
