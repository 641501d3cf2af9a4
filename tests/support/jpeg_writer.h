#pragma once
// JPEG pictures made in memory with libjpeg, for the tests of the decoder and
// of cover-art loading.

#include <cstdint>
#include <functional>
#include <string>

struct JpegPicture {
    int width = 8;
    int height = 8;
    enum Kind { RGB, GREY, CMYK_ADOBE } kind = RGB;
    bool progressive = false;
    int quality = 95;
    // The colour of each pixel as 0xRRGGBB (greys take the red byte; CMYK is
    // written inverted, as Adobe's encoders do).
    std::function<uint32_t(int x, int y)> colour = [](int, int) { return 0xff0000u; };
};

// The compressed bytes of `picture`.
std::string write_jpeg(const JpegPicture& picture);

// A solid picture of `width` x `height` in `rgb` (0xRRGGBB).
std::string solid_jpeg(int width, int height, uint32_t rgb);

// The offset of the `nth` (from 0) marker 0xFF `code` in `jpeg`, or npos.
size_t find_marker(const std::string& jpeg, unsigned char code, int nth = 0);
