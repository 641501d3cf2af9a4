/*
 * Steps through a list of chunks by their headers and hands each one to a visitor, which may read
 * from the same stream because the walk seeks to its own position every time.
 */
#include "tags/riff/chunk_walk.h"

#include <cstring>

#include "tags/byte_order.h"

namespace {}  // namespace

void walk_chunks(CascadeStream* stream, uint64_t start, ChunkSizeOrder order,
                 const std::function<bool(const Chunk&)>& visit) {
    if (!stream) return;
    const uint64_t length = stream->GetLength();
    uint64_t position = start;
    for (int count = 0; count < CHUNK_WALK_MAX_CHUNKS; ++count) {
        // Written as a subtraction so that a huge position cannot overflow; the first test keeps
        // `length - position` from wrapping below zero.
        if (position > length || CHUNK_HEADER_BYTES > length - position) return;
        unsigned char header[CHUNK_HEADER_BYTES];
        if (!stream->Seek(position) || stream->Read(header, sizeof(header)) != sizeof(header))
            return;
        Chunk chunk;
        memcpy(chunk.id, header, sizeof(chunk.id));
        chunk.body = position + CHUNK_HEADER_BYTES;
        uint64_t claimed =
            order == ChunkSizeOrder::LITTLE ? read_le32(header + 4) : read_be32(header + 4);
        const uint64_t left = length - chunk.body;
        chunk.cut = claimed > left;
        chunk.size = chunk.cut ? left : claimed;
        // Stopping at a cut chunk means the step below uses only sizes that fit the stream. A body
        // of 5 bytes moves on by 6.
        if (!visit(chunk) || chunk.cut) return;
        // Odd sizes are padded to even; the pad may be missing at the end.
        position = chunk.body + claimed + (claimed & 1);
    }
}

bool chunk_is(const Chunk& chunk, const char* id) {
    return memcmp(chunk.id, id, sizeof(chunk.id)) == 0;
}
