// The tag processor's embedded pictures, loaded from memory: a Vorbis
// comment's decoded again, any other read from its place in the stream.

#include "platform/core/cascade_memory_stream.h"
#include "platform/image/cascade_shared_mem_zone.h"
#include "tags/jpeg_zone.h"
#include "tags/tag_processor.h"

namespace {

// The zone the tag processor decodes through (shared with the cover-art
// loader's, by name).
constexpr const char* ZONE_NAME = "album_art";

}  // namespace

// Both sides are checked before either is stored, so a refused size leaves the old pair whole. The
// lower bound also keeps negative values out of the unsigned members.
bool TagProcessor::SetImageScaleDimensions(CascadeDims size) {
    if (size.width < 1 || size.height < 1 || size.width > TAG_ART_MAX_SCALE ||
        size.height > TAG_ART_MAX_SCALE)
        return false;
    d_scale_width = static_cast<unsigned long>(size.width);
    d_scale_height = static_cast<unsigned long>(size.height);
    return true;
}

// `target` is created before the zone is opened and the picture decoded, so after a false result
// it may already have its new size.
bool TagProcessor::LoadJPGIntoBitmap(CascadeStream* stream, CascadePixels* target) {
    const CascadeDims size = GetImageScaleDimensions();
    if (!target || !target->Create(size)) return false;
    CascadeSharedMemZone zone;
    // Four bytes for each pixel: the default 327 by 327 needs 427716 bytes. The width is widened
    // to size_t first, so the product is not computed in int.
    if (!zone.Open(ZONE_NAME, static_cast<size_t>(size.width) * size.height * 4, true))
        return false;
    return load_jpeg_through_zone(zone, stream, target) == JpegZoneResult::LOADED;
}

bool TagProcessor::ReadPictureBytes(CascadeStream* stream, const TagPictureLocation& location,
                                    std::vector<unsigned char>* bytes) {
    bytes->clear();
    // The limits are tested before the buffer is resized, so a false size in a tag cannot cause a
    // large allocation.
    if (!stream || location.size == 0 || location.size > TAG_PICTURE_MAX_BYTES) return false;
    const uint64_t length = stream->GetLength();
    // Comparing with the remaining length avoids the overflow that offset + size could have.
    if (location.offset > length || location.size > length - location.offset) return false;
    bytes->resize(static_cast<size_t>(location.size));
    if (!stream->Seek(location.offset) ||
        stream->Read(bytes->data(), bytes->size()) != bytes->size()) {
        bytes->clear();
        return false;
    }
    return true;
}

// A Vorbis comment's own picture is tried first. If it does not load, the picture noted by its
// place is used, as a FLAC file may have one in a PICTURE block.
bool TagProcessor::GetArtwork(CascadePixels* target) {
    if (!target || !d_valid || !d_has_image) return false;
    if (d_has_vorbis && load_vorbis_picture(target)) return true;
    TagPictureLocation location;
    std::vector<unsigned char> bytes;
    if (!GetPictureLocation(&location) || !ReadPictureBytes(d_input, location, &bytes))
        return false;
    // PNG data is decoded straight from the buffer, while any other type goes through a memory
    // stream to the JPEG loader.
    if (location.type == TAG_IMAGE_PNG) return target->CreateFromPng(bytes.data(), bytes.size());
    CascadeMemoryStream memory;
    return memory.AttachMemory(bytes.data(), bytes.size()) && LoadJPGIntoBitmap(&memory, target);
}
