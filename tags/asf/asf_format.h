#pragma once
// The parts of the Advanced Systems Format (WMA files) that the tag processor
// reads: object identifiers, object headers and the descriptor value types.

#include <cstddef>
#include <cstdint>

// An object identifier as a 32-bit, two 16-bit and eight 8-bit fields; the
// first three are stored little-endian in the file.
struct AsfGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    bool operator==(const AsfGuid&) const = default;
};

// Bytes of an identifier in the file.
constexpr size_t ASF_GUID_SIZE = 16;

// The identifier stored in `bytes` (ASF_GUID_SIZE of them).
inline AsfGuid asf_guid_from_bytes(const unsigned char* bytes) {
    AsfGuid guid{};
    guid.data1 = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    guid.data2 = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
    guid.data3 = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    for (size_t i = 0; i < sizeof(guid.data4); ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}

// Header Object: 75B22630-668E-11CF-A6D9-00AA0062CE6C.
inline constexpr AsfGuid asf_header = {
    0x75B22630, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}};
// File Properties Object: 8CABDCA1-A947-11CF-8EE4-00C00C205365.
inline constexpr AsfGuid file_header = {
    0x8CABDCA1, 0xA947, 0x11CF, {0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65}};
// Content Description Object: 75B22633-668E-11CF-A6D9-00AA0062CE6C.
inline constexpr AsfGuid comment_header = {
    0x75B22633, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}};
// Extended Content Description Object: D2D0A440-E307-11D2-97F0-00A0C95EA850.
inline constexpr AsfGuid extended_content_header = {
    0xD2D0A440, 0xE307, 0x11D2, {0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50}};

// Every object starts with its identifier and its size (8 bytes), and the
// size counts these bytes too.
constexpr uint64_t ASF_OBJECT_HEADER_SIZE = ASF_GUID_SIZE + 8;

// Extended content descriptor value types; ASF_TYPE_COUNT and above are not
// known and make the whole tag unreadable.
constexpr unsigned ASF_TYPE_STRING = 0;
constexpr unsigned ASF_TYPE_BYTES = 1;
constexpr unsigned ASF_TYPE_BOOL = 2;
constexpr unsigned ASF_TYPE_DWORD = 3;
constexpr unsigned ASF_TYPE_QWORD = 4;
constexpr unsigned ASF_TYPE_WORD = 5;
constexpr unsigned ASF_TYPE_COUNT = 6;
