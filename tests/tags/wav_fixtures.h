#pragma once
// Builders for tiny RIFF/WAVE fixtures.

#include <cstdint>
#include <string>

#include "tests/support/byte_strings.h"

// A chunk header claiming `size` bytes, then `body` (which may differ).
inline std::string riff_chunk(const std::string& id, uint32_t size, const std::string& body) {
    return id + le32(size) + body;
}

inline std::string riff_chunk(const std::string& id, const std::string& body) {
    return riff_chunk(id, static_cast<uint32_t>(body.size()), body);
}

// The 16-byte PCM format body.
inline std::string pcm_format(unsigned channels, uint32_t rate, unsigned bits) {
    unsigned block_align = channels * bits / 8;
    return le16(1) + le16(channels) + le32(rate) + le32(rate * block_align) + le16(block_align) +
           le16(bits);
}

inline std::string wave_file(const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The canonical 44-byte header of 2 channels, 44100 Hz, 16 bits and a data
// chunk of 176400 bytes (one second), without the data itself.
inline std::string canonical_wave_header() {
    return wave_file(riff_chunk("fmt ", pcm_format(2, 44100, 16)) + riff_chunk("data", 176400, ""));
}
