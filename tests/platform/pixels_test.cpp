// Pictures in plain memory: PNG decoding, scaling, blending, and the bitmap
// the screen makes of them.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/image/cascade_pixels.h"
#include "tests/support/temp_dir.h"

namespace {

// Colours are words with red in the top byte and alpha in the lowest, so 0xff0000ff is opaque red.
// GetPixel is compared with words in this same layout.
constexpr uint32_t RED = 0xff0000ff;
constexpr uint32_t BLUE = 0x0000ffff;
constexpr uint32_t BLACK = 0x000000ff;
constexpr uint32_t WHITE = 0xffffffff;

// A PNG of `width` x `height` whose pixel i is `colour(i)` (RGBA words).
template <typename Colour>
std::string png_bytes(int width, int height, Colour colour) {
    // The cast comes first so that the whole product is worked out in size_t, not in int.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        const uint32_t pixel = colour(i);
        // Shifting by 24, 16, 8 and 0 stores red first and alpha last whatever the machine's byte
        // order: 0x11223380 becomes the bytes 11 22 33 80.
        for (int c = 0; c < 4; ++c) rgba[4 * i + c] = (pixel >> (24 - 8 * c)) & 0xff;
    }
    png_image image;
    // libpng's simplified interface wants its opaque pointer null and the version set before the
    // first call.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given this call only works out the size needed. The second call writes, and
    // sets the size to the bytes really used, which is why the string is trimmed afterwards.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

bool decode(CascadePixels& picture, const std::string& bytes) {
    return picture.CreateFromPng(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size());
}

// Channel by channel within `tolerance`.
bool near(uint32_t got, uint32_t want, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels are made int before subtracting, since 0x7f - 0x80 must give -1 and not
        // wrap round to a huge unsigned number.
        if (std::abs(static_cast<int>((got >> shift) & 0xff) -
                     static_cast<int>((want >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

TEST(CascadePixels, CreateGivesOpaqueBlackWithinTheSideLimit) {
    CascadePixels picture;
    for (CascadeDims bad :
         {CascadeDims{0, 10}, CascadeDims{10, -1}, CascadeDims{CascadePixels::MAX_SIDE + 1, 1}}) {
        EXPECT_FALSE(picture.Create(bad));
        EXPECT_TRUE(picture.IsEmpty());
    }
    // The object that refused three sizes is still usable. In a 3 x 2 picture (2, 1) is the last
    // pixel, and x = 3 reads as 0, which differs from opaque black by its alpha.
    ASSERT_TRUE(picture.Create({3, 2}));
    EXPECT_EQ(picture.GetPixel(2, 1), BLACK);
    EXPECT_EQ(picture.GetPixel(3, 1), 0u) << "outside the picture";
}

TEST(CascadePixels, PngDecodesWithAlphaAndDamageFailsCleanly) {
    // In a picture 4 wide, index 5 is column 1 of row 1. Its half alpha shows that colours come
    // back as stored, not multiplied by their alpha.
    const std::string good = png_bytes(4, 2, [](size_t i) { return i == 5 ? 0x11223380u : RED; });
    CascadePixels picture;
    ASSERT_TRUE(decode(picture, good));
    EXPECT_EQ(picture.GetRect().width, 4);
    EXPECT_EQ(picture.GetRect().height, 2);
    EXPECT_EQ(picture.GetPixel(0, 0), RED);
    EXPECT_EQ(picture.GetPixel(1, 1), 0x11223380u);

    TempDir dir;
    dir.write_file("good.png", good);
    CascadePixels from_file;
    ASSERT_TRUE(from_file.CreateFromPngFile((dir / "good.png").c_str()));
    EXPECT_EQ(from_file.GetPixel(1, 1), 0x11223380u);

    // The width follows 8 signature bytes, 4 length bytes and 4 type bytes, highest byte first, so
    // changing its first byte turns 1 into 0x7f000001.
    std::string too_wide = png_bytes(1, 1, [](size_t) { return RED; });
    // IHDR's width (at 16) beyond the limit, its CRC left stale: refused
    // either way, before any pixel memory.
    too_wide[16] = 0x7f;
    // The cut at 20 bytes falls inside the header chunk, the cut at half the length further on.
    const std::string cases[] = {good.substr(0, good.size() / 2), good.substr(0, 20), too_wide,
                                 "not a png", ""};
    for (const std::string& bad : cases) {
        CascadePixels damaged;
        // The picture gets pixels first, so that finding it empty below proves a failed decode
        // drops the old contents.
        ASSERT_TRUE(damaged.Create({2, 2}));
        EXPECT_FALSE(decode(damaged, bad)) << bad.size();
        EXPECT_TRUE(damaged.IsEmpty());
    }
    EXPECT_FALSE(picture.CreateFromPngFile((dir / "missing.png").c_str()));
}

TEST(CascadePixels, ScalingKeepsColoursAndAveragesWhenShrinking) {
    CascadePixels picture;
    ASSERT_TRUE(decode(picture, png_bytes(2, 1, [](size_t i) { return i == 0 ? RED : BLUE; })));
    ASSERT_TRUE(picture.ScaleTo({8, 3}));
    EXPECT_EQ(picture.GetPixel(0, 0), RED);
    EXPECT_EQ(picture.GetPixel(7, 2), BLUE);

    // A fine black and white checkerboard shrunk a long way is an even grey,
    // not whichever squares the samples happened to hit.
    ASSERT_TRUE(decode(picture, png_bytes(1000, 1000, [](size_t i) {
                           // Column plus row is odd on every second square, which makes the
                           // checkerboard.
                           return ((i % 1000) + (i / 1000)) % 2 ? WHITE : BLACK;
                       })));
    ASSERT_TRUE(picture.ScaleTo({327, 327}));
    for (CascadePoint at : {CascadePoint{0, 0}, CascadePoint{163, 200}, CascadePoint{326, 326}}) {
        // The mean of 0 and 255 is 127.5, so each colour channel should come out near 0x80, while
        // alpha stays at ff.
        EXPECT_TRUE(near(picture.GetPixel(at.x, at.y), 0x808080ff, 3))
            << std::hex << picture.GetPixel(at.x, at.y);
    }
    // A refused scale keeps the picture as it was, unlike a failed decode, which empties it.
    EXPECT_FALSE(picture.ScaleTo({0, 5}));
    EXPECT_EQ(picture.GetRect().width, 327);
    CascadePixels empty;
    EXPECT_FALSE(empty.ScaleTo({5, 5}));
}

TEST(CascadePixels, BlendDrawsByTheSourceAlphaAndIsClipped) {
    CascadePixels target;
    ASSERT_TRUE(target.Create({4, 4}));
    CascadePixels source;
    // The transparent pixels are white as well, so a blend that ignored alpha would show up on the
    // black target.
    ASSERT_TRUE(decode(source, png_bytes(3, 3, [](size_t i) {
                           return i == 0 ? 0xffffff80u : (i == 1 ? WHITE : 0xffffff00u);
                       })));
    target.Blend({2, 2}, source);  // only its top-left 2 x 2 lands
    // White at alpha 128 over black gives 255 * 128 / 255 = 128, or 0x80, in each colour channel.
    EXPECT_TRUE(near(target.GetPixel(2, 2), 0x808080ff)) << std::hex << target.GetPixel(2, 2);
    // Target (3, 2) takes source pixel (1, 0), the opaque one, and (2, 3) takes source (0, 1), a
    // transparent one. (1, 1) lies just outside the blended area.
    EXPECT_EQ(target.GetPixel(3, 2), WHITE);
    EXPECT_EQ(target.GetPixel(2, 3), BLACK) << "a transparent pixel leaves what was there";
    EXPECT_EQ(target.GetPixel(1, 1), BLACK);
}

TEST(CascadePixels, ABitmapMadeFromPixelsShowsThem) {
    CascadePixels picture;
    // The index lands in the alpha byte, 0 to 14, so all 15 pixels differ and a mixed-up row or
    // column is noticed. Colours must also survive an alpha close to or at zero.
    ASSERT_TRUE(decode(picture, png_bytes(5, 3, [](size_t i) { return 0x10203000u + i; })));
    CascadeBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromPixels(picture));
    EXPECT_EQ(bitmap.GetRect().width, 5);
    EXPECT_EQ(bitmap.GetRect().height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.GetPixel(x, y), picture.GetPixel(x, y));
    }
    // A refused call also drops the picture the bitmap held before.
    EXPECT_FALSE(bitmap.CreateFromPixels(CascadePixels()));
    EXPECT_TRUE(bitmap.IsEmpty());
}

}  // namespace
