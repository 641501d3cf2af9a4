/*
 * Copies bytes in and out of one circular block, each call splitting its copy in two where the
 * block ends. Allocate must come first, since positions are taken modulo the block's size.
 */
#include "platform/cascade_audio_player_ring.h"

#include <algorithm>
#include <cstring>

void AudioRing::Allocate(size_t capacity) {
    d_bytes.assign(capacity, 0);
    Clear();
}

size_t AudioRing::Write(const uint8_t* data, size_t size) {
    size_t count = std::min(size, Free());
    size_t end = (d_start + d_filled) % d_bytes.size();
    // With 8 bytes of room, d_start 6 and d_filled 1, writing 3 puts 1 byte at index 7 and 2 at
    // index 0.
    size_t first = std::min(count, d_bytes.size() - end);
    memcpy(d_bytes.data() + end, data, first);
    memcpy(d_bytes.data(), data + first, count - first);
    d_filled += count;
    return count;
}

size_t AudioRing::Read(uint8_t* out, size_t size) {
    size_t count = std::min(size, d_filled);
    size_t first = std::min(count, d_bytes.size() - d_start);
    memcpy(out, d_bytes.data() + d_start, first);
    memcpy(out + first, d_bytes.data(), count - first);
    d_start = (d_start + count) % d_bytes.size();
    d_filled -= count;
    return count;
}

void AudioRing::Clear() {
    d_start = 0;
    d_filled = 0;
}
