// Decoding a JPEG through a zone into a bitmap.

#include "tags/jpeg_zone.h"

#include <cstdint>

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
                                      CascadePixels* target) {
    const CascadeRect rect = target->GetRect();
    CascadeJpegFile jpeg;
    if (rect.IsEmpty() || !jpeg.Init(stream, DECODER_NAME)) return JpegZoneResult::INIT_FAILED;
    const size_t pixels = static_cast<size_t>(rect.width) * rect.height;
    if (zone.GetSize() / 4 < pixels) return JpegZoneResult::LOCK_FAILED;

    void* bytes = zone.MapLock();
    if (!bytes) return JpegZoneResult::LOCK_FAILED;
    JpegZoneResult result = JpegZoneResult::DECODE_FAILED;
    if (jpeg.GetBitmapData(bytes, pixels * 4, rect, rect.width, rect.height, 0)) {
        expand_packed_pixels(bytes, pixels);
        // Copied before the zone is unlocked: another thread may fill it next.
        target->CopyPixels({0, 0}, static_cast<const uint32_t*>(bytes), {rect.width, rect.height},
                           rect);
        result = JpegZoneResult::LOADED;
    }
    zone.Unlock();
    return result;
}
