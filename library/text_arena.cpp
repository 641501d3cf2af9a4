#include "library/text_arena.h"

#include <new>

namespace {
// A request above this gets blocks of its own, so the shared block's rest is kept.
constexpr size_t ARENA_LARGE_REQUEST = 16 * 1024;
// Bytes of the text region: nearly 4 GiB of address space, the most that
// 32-bit numbers name with 0 left for none.
constexpr uint32_t TEXT_REGION_BYTES = UINT32_MAX - 64 * 1024 * 2;
}  // namespace

SlabRegion& text_region() {
    static SlabRegion& region = *SlabRegion::of_bytes(TEXT_REGION_BYTES);
    return region;
}

TextArena::~TextArena() {
    SlabRegion& region = text_region();
    for (const Run& run : d_runs) {
        for (size_t block = 0; block < run.blocks; block++)
            region.give_block(run.first + block * region.block_bytes());
    }
}

char* TextArena::add_run(size_t blocks) {
    try {
        d_runs.reserve(d_runs.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    SlabRegion& region = text_region();
    char* first = blocks == 1 ? region.take_block() : region.take_run(blocks);
    if (first) d_runs.push_back(Run{first, blocks});
    return first;
}

void* TextArena::allocate(size_t size, uint32_t* handle) {
    SlabRegion& region = text_region();
    size_t block_bytes = region.block_bytes();
    if (size > SIZE_MAX - block_bytes) return nullptr;
    char* memory;
    if (size > ARENA_LARGE_REQUEST) {
        // Blocks of its own; the shared block keeps its rest.
        memory = add_run((size + block_bytes - 1) / block_bytes);
        if (!memory) return nullptr;
    } else {
        if (size > d_left) {
            char* block = add_run(1);
            if (!block) return nullptr;
            d_free = block;
            d_left = block_bytes;
        }
        memory = d_free;
        d_free += size;
        d_left -= size;
    }
    *handle = region.number_of(memory);
    return memory;
}
