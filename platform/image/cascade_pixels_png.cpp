// PNG pictures decoded into plain memory with libpng's simplified reader,
// which checks the stream itself; the sides are checked here before any
// pixel memory is taken.

#include <png.h>

#include <cstring>
#include <new>

#include "platform/image/cascade_pixels.h"

namespace {

// Reads the header begun in `image`, decodes into `target`. Frees the
// image's state in every case.
bool finish_png(png_image& image, std::vector<uint32_t>& target, CascadeDims& size) {
    if (PNG_IMAGE_FAILED(image)) {
        png_image_free(&image);
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > CascadePixels::MAX_SIDE ||
        image.height > CascadePixels::MAX_SIDE) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(count * 4);
        target.resize(count);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return false;
    }
    // png_image_finish_read frees the image's state, on success and failure.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = &bytes[4 * i];
        target[i] = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    size = {static_cast<int>(image.width), static_cast<int>(image.height)};
    return true;
}

}  // namespace

bool CascadePixels::CreateFromPng(const unsigned char* data, size_t size) {
    Destroy();
    if (!data || size == 0) return false;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, data, size);
    if (!finish_png(image, d_pixels, d_size)) {
        Destroy();
        return false;
    }
    return true;
}

bool CascadePixels::CreateFromPngFile(const char* path) {
    Destroy();
    if (!path) return false;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path);
    if (!finish_png(image, d_pixels, d_size)) {
        Destroy();
        return false;
    }
    return true;
}
