#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/cascade_memory_stream.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/image/cascade_jpeg_file.h"
#include "tests/support/jpeg_writer.h"

namespace {

// What a picture decodes to: 3 bytes a pixel, green, blue, red.
struct Decoded {
    bool ok = false;
    int width = 0;
    std::vector<unsigned char> bytes;

    // 0xRRGGBB of pixel (x, y).
    uint32_t rgb(int x, int y) const {
        const unsigned char* p = bytes.data() + (static_cast<size_t>(y) * width + x) * 3;
        return uint32_t{p[2]} << 16 | uint32_t{p[0]} << 8 | p[1];
    }
};

Decoded decode(const std::string& jpeg, int width, int height) {
    CascadeMemoryStream stream;
    stream.AttachMemory(jpeg.data(), jpeg.size());
    CascadeJpegFile file;
    Decoded out;
    out.width = width;
    out.bytes.assign(static_cast<size_t>(width) * height * 3, 0);
    out.ok =
        file.Init(&stream, "test") && file.GetBitmapData(out.bytes.data(), out.bytes.size(),
                                                         {0, 0, width, height}, width, height, 0);
    return out;
}

bool near(uint32_t got, uint32_t want, int tolerance = 6) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

bool init(const std::string& bytes) {
    CascadeMemoryStream stream;
    stream.AttachMemory(bytes.data(), bytes.size());
    CascadeJpegFile file;
    return file.Init(&stream, "test");
}

TEST(CascadeJpegFile, SolidColourComesOutAtTheSizeAsked) {
    struct Case {
        int width, height, to_width, to_height;
        uint32_t rgb;
    };
    for (Case c : {Case{1000, 1000, 327, 327, 0xff0000}, Case{100, 50, 327, 327, 0x00ff00},
                   Case{640, 480, 40, 600, 0x2040c0}, Case{7, 3, 1, 1, 0xffffff}}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " to " << c.to_width << "x" << c.to_height);
        Decoded out = decode(solid_jpeg(c.width, c.height, c.rgb), c.to_width, c.to_height);
        ASSERT_TRUE(out.ok);
        for (int y = 0; y < c.to_height; y += 7)
            for (int x = 0; x < c.to_width; x += 7)
                ASSERT_TRUE(near(out.rgb(x, y), c.rgb))
                    << x << "," << y << " " << std::hex << out.rgb(x, y);
    }
}

TEST(CascadeJpegFile, KeepsLeftRightAndTopBottomWhenScaling) {
    // Red on the left, blue on the right, a green bottom quarter.
    JpegPicture picture;
    picture.width = 800;
    picture.height = 400;
    picture.colour = [](int x, int y) -> uint32_t {
        return y >= 300 ? 0x00ff00 : x < 400 ? 0xff0000 : 0x0000ff;
    };
    for (bool progressive : {false, true}) {
        picture.progressive = progressive;
        Decoded out = decode(write_jpeg(picture), 100, 100);
        ASSERT_TRUE(out.ok);
        EXPECT_TRUE(near(out.rgb(10, 10), 0xff0000)) << std::hex << out.rgb(10, 10);
        EXPECT_TRUE(near(out.rgb(90, 10), 0x0000ff)) << std::hex << out.rgb(90, 10);
        EXPECT_TRUE(near(out.rgb(50, 95), 0x00ff00)) << std::hex << out.rgb(50, 95);
    }
}

TEST(CascadeJpegFile, GreyAndAdobeCmykPicturesComeOutInColour) {
    JpegPicture grey;
    grey.width = 64;
    grey.height = 64;
    grey.kind = JpegPicture::GREY;
    grey.colour = [](int, int) { return 0x808080u; };
    Decoded out = decode(write_jpeg(grey), 20, 20);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(near(out.rgb(5, 5), 0x808080)) << std::hex << out.rgb(5, 5);

    JpegPicture cmyk;
    cmyk.width = 64;
    cmyk.height = 64;
    cmyk.kind = JpegPicture::CMYK_ADOBE;
    cmyk.colour = [](int, int) { return 0xff8000u; };
    out = decode(write_jpeg(cmyk), 20, 20);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(near(out.rgb(5, 5), 0xff8000)) << std::hex << out.rgb(5, 5);
}

TEST(CascadeJpegFile, DamagedInputFailsOrShowsWhatWasDecoded) {
    const std::string good = solid_jpeg(256, 256, 0xff0000);
    EXPECT_FALSE(init(""));
    EXPECT_FALSE(init("this is not a picture at all"));
    EXPECT_FALSE(init(good.substr(0, 20)));  // ends inside the header

    // Cut in the middle of the picture's data: the top comes out.
    Decoded cut = decode(good.substr(0, good.size() / 2), 64, 64);
    ASSERT_TRUE(cut.ok);
    EXPECT_TRUE(near(cut.rgb(10, 2), 0xff0000)) << std::hex << cut.rgb(10, 2);

    // A progressive picture whose second scan asks for an impossible
    // spectral range: decoding fails cleanly.
    JpegPicture picture;
    picture.width = 64;
    picture.height = 64;
    picture.progressive = true;
    std::string broken = write_jpeg(picture);
    size_t sos = find_marker(broken, 0xda, 1);
    ASSERT_NE(sos, std::string::npos);
    const size_t components = static_cast<unsigned char>(broken[sos + 4]);
    broken[sos + 5 + 2 * components] = 40;  // Ss
    broken[sos + 6 + 2 * components] = 2;   // Se < Ss
    // The decoder's reason is a detail, logged at level 4.
    image_domain.set_own_level(4);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(decode(broken, 16, 16).ok);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CascadeJpegFile test:"),
              std::string::npos);
    image_domain.set_own_level(LogDomain::FOLLOWS_GLOBAL_LEVEL);
}

TEST(CascadeJpegFile, RefusesOversizedPictures) {
    // Sides beyond MAX_SIDE in the frame header.
    std::string big = solid_jpeg(16, 16, 0);
    size_t sof = find_marker(big, 0xc0);
    ASSERT_NE(sof, std::string::npos);
    const int side = CascadeBitmap::MAX_SIDE + 1;
    for (size_t at : {sof + 5, sof + 7}) {
        big[at] = static_cast<char>(side >> 8);
        big[at + 1] = static_cast<char>(side & 0xff);
    }
    EXPECT_FALSE(init(big));

    // More compressed bytes than the cap.
    std::string huge = solid_jpeg(16, 16, 0);
    huge.resize(CascadeJpegFile::MAX_COMPRESSED_SIZE + 1, '\0');
    EXPECT_FALSE(init(huge));
}

TEST(CascadeJpegFile, GetBitmapDataChecksItsArguments) {
    const std::string jpeg = solid_jpeg(32, 32, 0x0000ff);
    CascadeMemoryStream stream;
    stream.AttachMemory(jpeg.data(), jpeg.size());
    CascadeJpegFile file;
    std::vector<unsigned char> buffer(10 * 10 * 3);
    EXPECT_FALSE(file.GetBitmapData(buffer.data(), buffer.size(), {0, 0, 10, 10}, 10, 10, 0));
    ASSERT_TRUE(file.Init(&stream, "test"));
    EXPECT_EQ(file.GetSize().width, 32);
    EXPECT_FALSE(file.GetBitmapData(buffer.data(), buffer.size() - 1, {0, 0, 10, 10}, 10, 10, 0));
    EXPECT_FALSE(file.GetBitmapData(buffer.data(), buffer.size(), {1, 0, 10, 10}, 10, 10, 0));
    EXPECT_FALSE(file.GetBitmapData(buffer.data(), buffer.size(), {0, 0, 10, 10}, 10, 10, 1));
    EXPECT_FALSE(file.GetBitmapData(buffer.data(), buffer.size(), {0, 0, 10, 10},
                                    CascadeBitmap::MAX_SIDE + 1, 10, 0));
    // A part of the scaled picture.
    ASSERT_TRUE(file.GetBitmapData(buffer.data(), buffer.size(), {5, 5, 10, 10}, 20, 20, 0));
    EXPECT_EQ(buffer[2], 0);    // red
    EXPECT_GE(buffer[1], 250);  // blue
}

}  // namespace
