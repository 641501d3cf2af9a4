#pragma once
// The ID3 layouts as the built-in reader sees them: sizes, field offsets and
// the caps that keep a damaged file from costing more than it holds.

#include <cstddef>

#include "tags/byte_order.h"

// --- ID3v2: a 10-byte header, then the frames area ---
constexpr size_t ID3V2_HEADER_SIZE = 10;
// "ID3" is looked for at file offsets 0 to this one.
constexpr long ID3V2_MAX_HEADER_OFFSET = 10;
// The header bytes left after "ID3" and the major version: revision, flags and
// the four syncsafe size bytes.
constexpr size_t ID3V2_HEADER_REST_SIZE = 6;
constexpr size_t ID3V2_SIZE_OFFSET_IN_REST = 2;
// A tag claims at most 256 MiB; reading stops here, which still covers every
// text frame of real files (large tags are large because of pictures).
constexpr unsigned long ID3V2_MAX_TAG_SIZE = 16ul * 1024 * 1024;

// --- ID3v2 frames: 4-byte id, 4-byte big-endian size, 2 flag bytes ---
constexpr size_t ID3V2_FRAME_HEADER_SIZE = 10;
constexpr size_t ID3V2_FRAME_ID_SIZE = 4;
constexpr size_t ID3V2_FRAME_SIZE_OFFSET = ID3V2_FRAME_ID_SIZE;

// Padding after the last frame is zeros; a real frame id starts with A-Z or 0-9.
inline bool id3_starts_frame_id(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

// The major version of the tags whose frame sizes are syncsafe (ID3v2.4).
constexpr int ID3V2_SYNCSAFE_FRAMES_VERSION = 4;

// --- ID3v1: the last 128 bytes of the file ---
constexpr size_t ID3V1_TAG_SIZE = 128;
constexpr size_t ID3V1_TITLE_OFFSET = 3;
constexpr size_t ID3V1_ARTIST_OFFSET = 33;
constexpr size_t ID3V1_ALBUM_OFFSET = 63;
constexpr size_t ID3V1_YEAR_OFFSET = 93;
constexpr size_t ID3V1_TRACK_OFFSET = 126;
constexpr size_t ID3V1_GENRE_OFFSET = 127;
constexpr int ID3V1_TEXT_SIZE = 30;
constexpr int ID3V1_YEAR_SIZE = 4;

// The 28-bit size of an ID3v2 header: 7 bits from each of four bytes, most
// significant first; the top bit of each byte is not part of the number.
inline unsigned long id3_syncsafe32(const unsigned char* bytes) {
    return (static_cast<unsigned long>(bytes[0] & 0x7f) << 21) |
           (static_cast<unsigned long>(bytes[1] & 0x7f) << 14) |
           (static_cast<unsigned long>(bytes[2] & 0x7f) << 7) |
           static_cast<unsigned long>(bytes[3] & 0x7f);
}

// The data size in a frame header of a tag of `major_version`: syncsafe from
// ID3v2.4 on, plain 32-bit big-endian before. A v2.4 size with a high bit set
// cannot be syncsafe (some taggers wrote plain sizes into v2.4 tags): it is
// read plain.
inline unsigned long id3_frame_size(const unsigned char* bytes, int major_version) {
    bool syncsafe = major_version >= ID3V2_SYNCSAFE_FRAMES_VERSION &&
                    ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) & 0x80) == 0;
    return syncsafe ? id3_syncsafe32(bytes) : read_be32(bytes);
}
