#pragma once
// A JPEG picture decoded into plain memory through a shared zone: the decoder
// writes packed 3-byte pixels into the zone, which are widened in place to the
// picture's 32-bit words and copied into the picture, all under the zone's lock.

#include <cstddef>

#include "platform/core/cascade_stream.h"
#include "platform/image/cascade_pixels.h"
#include "platform/image/cascade_shared_mem_zone.h"

enum class JpegZoneResult {
    LOADED,
    INIT_FAILED,    // the stream holds no JPEG picture the decoder accepts
    LOCK_FAILED,    // the zone is not open, or smaller than the picture
    DECODE_FAILED,  // the picture's data could not be decoded
};

// How a picture meets the size asked for.
enum class JpegShape {
    STRETCH,     // to exactly the size asked for
    KEEP_SHAPE,  // to the largest size inside it with the picture's own shape
};

// Decodes the JPEG in `stream`, scaled to `target`'s size (target already
// created) as `shape` says, through `zone`, which must hold 4 bytes a pixel.
// With KEEP_SHAPE the target takes the decoded size. `target` changes only
// when the result is LOADED. Takes the zone's lock.
JpegZoneResult load_jpeg_through_zone(CascadeSharedMemZone& zone, CascadeStream* stream,
                                      CascadePixels* target, JpegShape shape = JpegShape::STRETCH);

// Widens `count` packed pixels (b0, b1, b2) at the start of `pixels` in place
// to the words (b2 << 24) | (b0 << 16) | (b1 << 8) | 0xFF, last pixel first.
// `pixels` holds 4 * count bytes, aligned for words.
void expand_packed_pixels(void* pixels, size_t count);
