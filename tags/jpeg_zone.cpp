// Decoding a JPEG through a zone into a bitmap.

#include "tags/jpeg_zone.h"

#include <cstdint>
#include <utility>

#include "platform/image/cascade_jpeg_file.h"

namespace {

// The name the decoder gives the pictures in its messages.
constexpr const char* DECODER_NAME = "CoverArt";

}  // namespace

void expand_packed_pixels(void* pixels, size_t count) {
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    uint32_t* words = static_cast<uint32_t*>(pixels);
    // Word i (bytes 4i..4i+3) lies at or after packed pixel i (bytes
    // 3i..3i+2) and after every packed pixel before it, so going backwards
    // never overwrites a pixel not yet read.
    for (size_t i = count; i-- > 0;) {
        const unsigned char* p = bytes + 3 * i;
        const uint32_t b0 = p[0], b1 = p[1], b2 = p[2];
        words[i] = (b2 << 24) | (b0 << 16) | (b1 << 8) | 0xFF;
    }
}

JpegZoneResult load_jpeg_through_zone(CascadeSharedMemZone& zone, CascadeStream* stream,
                                      CascadePixels* target, JpegShape shape) {
    CascadeJpegFile jpeg;
    if (target->IsEmpty() || !jpeg.Init(stream, DECODER_NAME)) return JpegZoneResult::INIT_FAILED;
    CascadeDims size{target->GetRect().width, target->GetRect().height};
    if (shape == JpegShape::KEEP_SHAPE) size = CascadePixels::FittedSize(jpeg.GetSize(), size);
    const CascadeRect rect{0, 0, size.width, size.height};
    const size_t pixels = static_cast<size_t>(size.width) * size.height;
    if (zone.GetSize() / 4 < pixels) return JpegZoneResult::LOCK_FAILED;
    CascadePixels decoded;
    if (!decoded.Create(size)) return JpegZoneResult::DECODE_FAILED;

    void* bytes = zone.MapLock();
    if (!bytes) return JpegZoneResult::LOCK_FAILED;
    JpegZoneResult result = JpegZoneResult::DECODE_FAILED;
    if (jpeg.GetBitmapData(bytes, pixels * 4, rect, size.width, size.height, 0)) {
        expand_packed_pixels(bytes, pixels);
        // Copied before the zone is unlocked: another thread may fill it next.
        decoded.CopyPixels({0, 0}, static_cast<const uint32_t*>(bytes), size, rect);
        result = JpegZoneResult::LOADED;
    }
    zone.Unlock();
    if (result == JpegZoneResult::LOADED) *target = std::move(decoded);
    return result;
}
