/*
 * Encodes generated pictures as JPEG in memory with libjpeg and locates markers in the resulting
 * bytes. write_jpeg asks the picture's colour function for each pixel, row by row, and converts
 * the 0xRRGGBB value to the chosen component layout; solid_jpeg supplies a constant function for
 * it.
 */
#include "tests/support/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <vector>

std::string write_jpeg(const JpegPicture& picture) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // The library allocates and grows this buffer; `out` and `out_size` are final after
    // jpeg_finish_compress, and the caller must free the buffer.
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    const int components = picture.kind == JpegPicture::GREY  ? 1
                           : picture.kind == JpegPicture::RGB ? 3
                                                              : 4;
    cinfo.input_components = components;
    cinfo.in_color_space = picture.kind == JpegPicture::GREY  ? JCS_GRAYSCALE
                           : picture.kind == JpegPicture::RGB ? JCS_RGB
                                                              : JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first. Quality and progression come
    // afterwards, because this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, picture.quality, TRUE);
    if (picture.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(picture.width) * components);
    // jpeg_write_scanlines advances next_scanline, which is what moves the loop on.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t rgb = picture.colour(x, y);
            const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
            JSAMPLE* p = row.data() + static_cast<size_t>(x) * components;
            if (components == 1) {
                // Grey takes the red byte alone: 0x804020 gives 128.
                p[0] = static_cast<JSAMPLE>(r);
            } else if (components == 3) {
                p[0] = static_cast<JSAMPLE>(r);
                p[1] = static_cast<JSAMPLE>(g);
                p[2] = static_cast<JSAMPLE>(b);
            } else {
                // Inverted CMYK with no black: the ink's complement is the light.
                p[0] = static_cast<JSAMPLE>(r);
                p[1] = static_cast<JSAMPLE>(g);
                p[2] = static_cast<JSAMPLE>(b);
                p[3] = 255;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The explicit length matters, as JPEG data contains zero bytes.
    std::string bytes(reinterpret_cast<const char*>(out), out_size);
    free(out);
    return bytes;
}

std::string solid_jpeg(int width, int height, uint32_t rgb) {
    JpegPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour = [rgb](int, int) { return rgb; };
    return write_jpeg(picture);
}

// `nth` counts from 0 and drops only on a match, so nth = 1 returns the offset of the second one.
// This is a plain byte scan without segment parsing, so an equal byte pair inside a segment's data
// counts too.
size_t find_marker(const std::string& jpeg, unsigned char code, int nth) {
    for (size_t at = 0; at + 1 < jpeg.size(); ++at) {
        if (static_cast<unsigned char>(jpeg[at]) == 0xff &&
            static_cast<unsigned char>(jpeg[at + 1]) == code && nth-- == 0)
            return at;
    }
    return std::string::npos;
}
