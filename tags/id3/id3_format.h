#pragma once
// The ID3 layouts as the built-in reader sees them: sizes, field offsets and
// the caps that keep a damaged file from costing more than it holds.

#include <cstddef>
#include <cstdint>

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

// --- ID3v2.2: 3-character frame ids and 3-byte big-endian sizes, no flags ---
constexpr int ID3V2_2 = 2;
constexpr size_t ID3V22_FRAME_HEADER_SIZE = 6;
constexpr size_t ID3V22_FRAME_ID_SIZE = 3;

// --- the tag header's flag byte ---
// v2.2 and v2.3: the whole tag after the header is unsynchronised; v2.4:
// every frame is.
constexpr unsigned char ID3V2_TAG_UNSYNCHRONISED = 0x80;
// v2.3 and v2.4: an extended header comes first. v2.2: the tag is compressed
// by a scheme never defined, so it cannot be read.
constexpr unsigned char ID3V2_TAG_EXTENDED_HEADER = 0x40;
// v2.3: the extended header's size, not counting its own 4 bytes.
constexpr size_t ID3V23_EXTENDED_SIZE_BYTES = 4;

// --- a frame's second flag byte (its format flags) ---
constexpr unsigned char ID3V23_FRAME_COMPRESSED = 0x80;
constexpr unsigned char ID3V23_FRAME_ENCRYPTED = 0x40;
constexpr unsigned char ID3V23_FRAME_GROUPED = 0x20;
constexpr unsigned char ID3V24_FRAME_GROUPED = 0x40;
constexpr unsigned char ID3V24_FRAME_COMPRESSED = 0x08;
constexpr unsigned char ID3V24_FRAME_ENCRYPTED = 0x04;
constexpr unsigned char ID3V24_FRAME_UNSYNCHRONISED = 0x02;
constexpr unsigned char ID3V24_FRAME_DATA_LENGTH = 0x01;
// The group id byte and the v2.4 data length that flagged frames carry
// before their data.
constexpr size_t ID3V2_GROUP_ID_SIZE = 1;
constexpr size_t ID3V24_DATA_LENGTH_SIZE = 4;
// Where the format flags lie in a v2.3/v2.4 frame header.
constexpr size_t ID3V2_FRAME_FORMAT_FLAGS_OFFSET = 9;

// --- ID3v1: the last 128 bytes of the file ---
constexpr size_t ID3V1_TAG_SIZE = 128;
constexpr size_t ID3V1_TITLE_OFFSET = 3;
constexpr size_t ID3V1_ARTIST_OFFSET = 33;
constexpr size_t ID3V1_ALBUM_OFFSET = 63;
constexpr size_t ID3V1_YEAR_OFFSET = 93;
constexpr size_t ID3V1_COMMENT_OFFSET = 97;
// Version 1.1: a zero byte ends a 28-byte comment, then the track number.
constexpr size_t ID3V1_ZERO_BYTE_OFFSET = 125;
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

// The header flag of a tag (ID3v2.4) that ends with a 10-byte footer.
constexpr unsigned char ID3V2_TAG_FOOTER = 0x10;

// The bytes of the ID3v2 tag whose ID3V2_HEADER_SIZE-byte `header` starts a
// stream: header, frames and the footer the flags announce. 0 when `header`
// is no ID3v2 header: not "ID3", or a size byte with its top bit set (no
// syncsafe size).
inline uint64_t id3v2_tag_bytes(const unsigned char* header) {
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return 0;
    if ((header[6] | header[7] | header[8] | header[9]) & 0x80) return 0;
    const uint64_t footer = (header[5] & ID3V2_TAG_FOOTER) ? ID3V2_HEADER_SIZE : 0;
    return ID3V2_HEADER_SIZE + id3_syncsafe32(header + 6) + footer;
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

// One frame of an ID3v2 frames buffer.
struct Id3Frame {
    // Its id as ID3v2.3 names it (a v2.2 id that has a v2.3 equivalent is
    // given that one, "TT2" reads "TIT2"; any other v2.2 id keeps its three
    // characters), NUL-terminated.
    char id[ID3V2_FRAME_ID_SIZE + 1] = {};
    const unsigned char* data = nullptr;  // its `size` data bytes, as stored
    unsigned long size = 0;
    unsigned char format_flags = 0;  // the second flag byte; 0 in v2.2
    bool overruns = false;           // set when the walk ended at a frame running past the buffer
};

// Takes the frame at `*pos` (0 for the first) of the `size` bytes at `frames`
// of a tag of `major_version` (2: 6-byte frame headers) into `frame` and moves
// `*pos` past it. False at the end of the frames: fewer bytes left than a
// frame header, padding (an id not starting with a capital or a digit), or a
// frame whose data runs past the buffer (`frame->overruns` then). Never reads
// past `size`; `*pos` must not exceed it.
bool next_id3_frame(const unsigned char* frames, unsigned long size, unsigned long* pos,
                    int major_version, Id3Frame* frame);
