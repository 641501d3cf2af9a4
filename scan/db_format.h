#pragma once
// The byte layout of the song database file. All integers are little-endian
// (the set-top box's order) and are read and written byte by byte, so the file
// is the same on every host.
//
// File:   header (8 bytes) then `count` records, no padding.
// Header: version u32 @0, count u32 @4.
// Record: a 32-byte fixed part, then a data block holding the texts present
//         (each with its NUL) in DB_TEXT_* order and two zero bytes.

#include <cstddef>
#include <cstdint>

// Offsets in the 32-byte fixed part of a record.
constexpr size_t DB_OFFSET_FLAGS = 0;
constexpr size_t DB_OFFSET_TRACK = 4;
constexpr size_t DB_OFFSET_DURATION = 8;
constexpr size_t DB_OFFSET_LENGTHS = 12;   // seven u16 lengths, NUL included; 0 = absent
constexpr size_t DB_OFFSET_RESERVED = 26;  // u16, written as 0
constexpr size_t DB_OFFSET_CHECKSUM = 28;

// The texts of a record, in the order of their lengths and of the data block.
enum DbText {
    DB_TEXT_ARTIST,
    DB_TEXT_ALBUM,
    DB_TEXT_TITLE,
    DB_TEXT_GENRE,
    DB_TEXT_YEAR,
    DB_TEXT_PATH,
    DB_TEXT_PLAYLIST,
    DB_TEXT_COUNT
};

// The two zero bytes that end every data block. With seven 16-bit lengths a
// block is never larger than 7 * 65535 + 2 bytes.
constexpr size_t DB_BLOCK_TRAILER = 2;

// Stores `value` in bytes[0..1], low byte first.
inline void put_le16(unsigned char* bytes, uint16_t value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

// Stores `value` in bytes[0..3], low byte first.
inline void put_le32(unsigned char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The value stored low byte first in bytes[0..1].
inline uint16_t get_le16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The value stored low byte first in bytes[0..3].
inline uint32_t get_le32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The checksum of a data block: the sum of its bytes, each taken as a signed
// value -128..127, in 32-bit wrapping arithmetic.
inline uint32_t db_checksum(const unsigned char* block, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(block[i])));
    return sum;
}
