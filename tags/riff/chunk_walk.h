#pragma once
// The chunk lists of RIFF (WAV) and IFF (AIFF) files: a 4-byte id, a 32-bit
// size (little-endian in RIFF, big-endian in IFF), the body, and a pad byte
// after a body of odd size.

#include <cstdint>
#include <functional>

#include "platform/core/cascade_stream.h"

// A walk looks at no more chunks than this: a damaged file of tiny chunks
// cannot make a scan slow.
constexpr int CHUNK_WALK_MAX_CHUNKS = 1024;
constexpr uint64_t CHUNK_HEADER_BYTES = 8;

enum class ChunkSizeOrder { LITTLE, BIG };

struct Chunk {
    unsigned char id[4];
    uint64_t body;  // stream position of the body
    uint64_t size;  // body size, cut to what the stream holds
    bool cut;       // the chunk claims more than the stream holds
};

// Calls `visit` for each chunk from `start` on, in order, until the stream's
// end, CHUNK_WALK_MAX_CHUNKS chunks, or `visit` returning false. A chunk cut
// by the stream's end is the last one visited. The stream's position is
// undefined afterwards (visitors may read).
void walk_chunks(CascadeStream* stream, uint64_t start, ChunkSizeOrder order,
                 const std::function<bool(const Chunk&)>& visit);

// True when the chunk's id is the four characters of `id`.
bool chunk_is(const Chunk& chunk, const char* id);
