#pragma once
// Integers stored in files, read byte by byte in the file's own order, so the
// result does not depend on the host's byte order or on alignment.

#include <cstdint>

// The 16-bit big-endian number in bytes[0..1].
inline uint16_t read_be16(const unsigned char* bytes) {
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The 24-bit big-endian number in bytes[0..2].
inline uint32_t read_be24(const unsigned char* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) |
           static_cast<uint32_t>(bytes[2]);
}

// The 32-bit big-endian number in bytes[0..3].
inline uint32_t read_be32(const unsigned char* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

// The 64-bit big-endian number in bytes[0..7].
inline uint64_t read_be64(const unsigned char* bytes) {
    return (static_cast<uint64_t>(read_be32(bytes)) << 32) | read_be32(bytes + 4);
}

// The 16-bit little-endian number in bytes[0..1].
inline uint16_t read_le16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The 32-bit little-endian number in bytes[0..3].
inline uint32_t read_le32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The 64-bit little-endian number in bytes[0..7].
inline uint64_t read_le64(const unsigned char* bytes) {
    return read_le32(bytes) | (static_cast<uint64_t>(read_le32(bytes + 4)) << 32);
}
