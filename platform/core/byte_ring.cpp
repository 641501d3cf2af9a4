/*
 * Keeps the queued bytes as one run that starts at d_head and may wrap past the block's end, so a
 * copy in or out takes two memcpy calls, the second often of zero bytes.
 */
#include "platform/core/byte_ring.h"

#include <algorithm>
#include <cstring>

void ByteRing::Reserve(size_t capacity) {
    d_block.assign(capacity, 0);
    Clear();
}

void ByteRing::Write(const void* data, size_t count) {
    if (count > free()) {
        // Reading into the new block unwraps the run to index 0 but also moves d_head and d_count,
        // so both are set again after the swap. With 6 of 8 bytes held, writing 5 makes a block of
        // max(11, 16) = 16.
        std::vector<unsigned char> larger(std::max(d_count + count, 2 * d_block.size()));
        size_t kept = Read(larger.data(), d_count);
        d_block.swap(larger);
        d_head = 0;
        d_count = kept;
    }
    WriteSome(data, count);
}

size_t ByteRing::WriteSome(const void* data, size_t count) {
    count = std::min(count, free());
    // Also keeps the modulo below from dividing by zero while the block is empty.
    if (count == 0) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t tail = (d_head + d_count) % d_block.size();
    size_t first = std::min(count, d_block.size() - tail);
    memcpy(d_block.data() + tail, bytes, first);
    memcpy(d_block.data(), bytes + first, count - first);
    d_count += count;
    return count;
}

size_t ByteRing::Read(void* buffer, size_t count) {
    count = std::min(count, d_count);
    if (count == 0) return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t first = std::min(count, d_block.size() - d_head);
    memcpy(bytes, d_block.data() + d_head, first);
    memcpy(bytes + first, d_block.data(), count - first);
    d_head = (d_head + count) % d_block.size();
    d_count -= count;
    return count;
}

size_t ByteRing::Drop(size_t count) {
    count = std::min(count, d_count);
    if (count == 0) return 0;
    d_head = (d_head + count) % d_block.size();
    d_count -= count;
    return count;
}

void ByteRing::Clear() {
    d_head = 0;
    d_count = 0;
}

void ByteRing::Release() {
    std::vector<unsigned char>().swap(d_block);
    Clear();
}
