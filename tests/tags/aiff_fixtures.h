#pragma once
// Builders for tiny AIFF fixtures: big-endian chunks, the 80-bit extended
// sample rate, COMM and the FORM around them.

#include <cstdint>
#include <string>

#include "tests/support/byte_strings.h"

namespace aiff_fixture {

// A chunk header claiming `size` bytes, then `body` (which may differ), then
// a pad byte when `size` is odd.
inline std::string chunk_claiming(const std::string& id, uint32_t size, const std::string& body) {
    return id + be32(size) + body + (size % 2 ? std::string(1, '\0') : "");
}

inline std::string chunk(const std::string& id, const std::string& body) {
    return chunk_claiming(id, static_cast<uint32_t>(body.size()), body);
}

// `rate` (a whole number of hertz, above 0) as an 80-bit IEEE extended number.
inline std::string extended(uint64_t rate) {
    int exponent = 63;
    while (!(rate >> exponent)) --exponent;
    uint64_t mantissa = rate << (63 - exponent);
    return be16(static_cast<uint16_t>(16383 + exponent)) +
           be32(static_cast<uint32_t>(mantissa >> 32)) + be32(static_cast<uint32_t>(mantissa));
}

inline std::string comm(unsigned channels, uint32_t frames, unsigned bits, uint64_t rate) {
    return chunk("COMM", be16(static_cast<uint16_t>(channels)) + be32(frames) +
                             be16(static_cast<uint16_t>(bits)) + extended(rate));
}

// FORM of `type` around `chunks`.
inline std::string form(const std::string& chunks, const std::string& type = "AIFF") {
    return "FORM" + be32(static_cast<uint32_t>(4 + chunks.size())) + type + chunks;
}

// Sound data: offset and block size, then `bytes` of samples.
inline std::string ssnd(size_t bytes) {
    return chunk("SSND", be32(0) + be32(0) + std::string(bytes, '\x01'));
}

}  // namespace aiff_fixture
