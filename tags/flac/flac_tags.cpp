// Native FLAC: the duration from STREAMINFO, which must be the first block,
// the VORBIS_COMMENT block and the PICTURE blocks found among the blocks that
// follow it. Some rippers write an ID3v2 tag in front of "fLaC": it is
// stepped over by its size, and its place kept for the caller.

#include "tags/byte_order.h"
#include "tags/id3/id3_format.h"
#include "tags/picture_mime.h"
#include "tags/tag_processor.h"

namespace {

constexpr unsigned char FLAC_STREAMINFO_NOT_LAST = 0;
constexpr unsigned long FLAC_STREAMINFO_SIZE = 34;
constexpr unsigned char FLAC_LAST_BLOCK = 0x80;
constexpr unsigned char FLAC_BLOCK_TYPE_MASK = 0x7F;
constexpr unsigned char FLAC_COMMENT_BLOCK = 4;
constexpr unsigned char FLAC_PICTURE_BLOCK = 6;
constexpr unsigned char FLAC_INVALID_BLOCK = 127;
// The walk looks at no more blocks than this (real files have a handful).
constexpr int FLAC_MAX_BLOCKS = 1024;

// PICTURE block: type, MIME length, MIME, description length, description,
// width, height, depth, colours, data length, data.
constexpr uint32_t PICTURE_FRONT_COVER = 3;
constexpr uint32_t PICTURE_MIME_MAX = 64;
constexpr uint64_t PICTURE_FIXED_BYTES = 32;  // the eight 32-bit fields
constexpr uint64_t PICTURE_GEOMETRY_BYTES = 16;

// Milliseconds of the stream a STREAMINFO body describes, in 32 bits; 0 when
// its sample rate is 0.
uint32_t flac_duration_ms(const unsigned char* streaminfo) {
    uint32_t sample_rate = (static_cast<uint32_t>(streaminfo[10]) << 12) |
                           (static_cast<uint32_t>(streaminfo[11]) << 4) | (streaminfo[12] >> 4);
    uint64_t total_samples =
        (static_cast<uint64_t>(streaminfo[13] & 0x0F) << 32) | read_be32(streaminfo + 14);
    if (sample_rate == 0) return 0;
    // 36 bits of samples times 1000 stay well inside 64 bits.
    return static_cast<uint32_t>(total_samples * 1000 / sample_rate);
}

}  // namespace

uint64_t TagProcessor::leading_id3v2_size() {
    unsigned char header[ID3V2_HEADER_SIZE];
    if (!SeekTo(0) || !ReadExact(header, sizeof(header))) return 0;
    return id3v2_tag_bytes(header);
}

int TagProcessor::CheckForFLACTags() {
    const uint64_t start = leading_id3v2_size();
    unsigned char marker[4];
    if (!SeekTo(start) || !ReadExact(marker, sizeof(marker)) || !MatchTag(marker, "fLaC", 4))
        return 0;

    unsigned char header[4];
    unsigned char streaminfo[FLAC_STREAMINFO_SIZE];
    if (!ReadExact(header, sizeof(header)) || header[0] != FLAC_STREAMINFO_NOT_LAST) return 0;
    if (ReadBE24(header + 1) != FLAC_STREAMINFO_SIZE || !ReadExact(streaminfo, sizeof(streaminfo)))
        return 0;
    d_leading_id3_size = start;
    d_duration_ms = flac_duration_ms(streaminfo);

    uint64_t comment_offset = 0;
    if (!walk_flac_blocks(&comment_offset)) return 0;
    d_comment_offset = comment_offset;
    d_has_vorbis = 1;
    d_valid = 1;
    return 1;
}

bool TagProcessor::walk_flac_blocks(uint64_t* comment_offset) {
    bool found = false;
    for (int count = 0; count < FLAC_MAX_BLOCKS; ++count) {
        unsigned char header[4];
        if (!ReadExact(header, sizeof(header))) break;
        const unsigned char type = header[0] & FLAC_BLOCK_TYPE_MASK;
        if (type == FLAC_INVALID_BLOCK) break;
        const uint64_t body = Position();
        const uint64_t size = ReadBE24(header + 1);
        if (type == FLAC_COMMENT_BLOCK && !found) {
            *comment_offset = body;
            found = true;
        } else if (type == FLAC_PICTURE_BLOCK) {
            read_flac_picture_header(body, size);
        }
        if (header[0] & FLAC_LAST_BLOCK) break;
        // A block that runs past the end leaves nothing to find after it.
        if (!SeekTo(body + size)) break;
    }
    return found;
}

void TagProcessor::read_flac_picture_header(uint64_t body, uint64_t size) {
    unsigned char fields[8];
    if (size < PICTURE_FIXED_BYTES || !ReadExact(fields, sizeof(fields))) return;
    const uint32_t picture_type = read_be32(fields);
    const uint32_t mime_length = read_be32(fields + 4);
    // A picture already chosen gives way only to a front cover.
    if (d_picture_size > 0 && (d_picture_is_front || picture_type != PICTURE_FRONT_COVER)) return;
    if (mime_length > PICTURE_MIME_MAX || mime_length > size - PICTURE_FIXED_BYTES) return;
    unsigned char mime[PICTURE_MIME_MAX];
    unsigned char length[4];
    if (!ReadExact(mime, mime_length) || !ReadExact(length, sizeof(length))) return;
    const long image_type = image_type_of_mime(reinterpret_cast<const char*>(mime), mime_length);
    if (image_type == TAG_IMAGE_NONE) return;
    uint64_t used = PICTURE_FIXED_BYTES + mime_length;
    const uint64_t description = read_be32(length);
    if (description > size - used) return;
    used += description;
    unsigned char geometry[PICTURE_GEOMETRY_BYTES + 4];
    if (!Skip(description) || !ReadExact(geometry, sizeof(geometry))) return;
    const uint64_t data_size = read_be32(geometry + PICTURE_GEOMETRY_BYTES);
    if (data_size == 0 || data_size > size - used) return;
    keep_picture(body + used, data_size, image_type);
    d_picture_is_front = picture_type == PICTURE_FRONT_COVER;
}
