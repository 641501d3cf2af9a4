#pragma once
// The APEv2 tag's footer: 32 bytes that end the tag, at the end of a file or
// just before its ID3v1 tag.

#include <cstddef>
#include <cstdint>

constexpr size_t APE_FOOTER_SIZE = 32;
// "APETAGEX", then little-endian 32-bit fields: version, tag size (items and
// footer, without the header), item count, flags.
constexpr size_t APE_FOOTER_VERSION_AT = 8;
constexpr size_t APE_FOOTER_TAG_SIZE_AT = 12;
constexpr size_t APE_FOOTER_ITEM_COUNT_AT = 16;
constexpr size_t APE_FOOTER_FLAGS_AT = 20;
// The flag of a tag that also has a 32-byte header in front of its items.
constexpr uint32_t APE_FLAG_HAS_HEADER = 0x80000000u;
