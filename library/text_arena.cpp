#include "library/text_arena.h"

#include <cstdlib>
#include <new>

namespace {
// Large enough that malloc's own overhead vanishes, small enough that an
// almost empty arena (a test's pool) costs little. A handle's offset reaches
// 4 << 14 bytes: a whole block.
constexpr size_t ARENA_BLOCK_BYTES = 64 * 1024;
// A request above this gets a block of its own, so the shared block's rest is kept.
constexpr size_t ARENA_LARGE_REQUEST = ARENA_BLOCK_BYTES / 4;
constexpr size_t ARENA_ALIGN = alignof(uint32_t);
// Offset 0 of a block is never handed out, so no handle is 0.
constexpr size_t ARENA_FIRST_OFFSET = ARENA_ALIGN;
// Block numbers that fit in a handle above its offset.
constexpr size_t ARENA_MAX_BLOCKS = size_t{1} << 18;
}  // namespace

TextArena::~TextArena() {
    for (char* block : d_blocks) free(block);
}

char* TextArena::add_block(size_t bytes) {
    if (d_blocks.size() >= ARENA_MAX_BLOCKS) return nullptr;
    try {
        d_blocks.reserve(d_blocks.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto* block = static_cast<char*>(malloc(bytes));
    if (block) d_blocks.push_back(block);
    return block;
}

void* TextArena::allocate(size_t size, uint32_t* handle) {
    if (size > SIZE_MAX - ARENA_FIRST_OFFSET - ARENA_ALIGN) return nullptr;
    size = (size + ARENA_ALIGN - 1) / ARENA_ALIGN * ARENA_ALIGN;
    if (size > ARENA_LARGE_REQUEST) {
        // A block of its own; the shared block keeps its rest.
        char* block = add_block(ARENA_FIRST_OFFSET + size);
        if (!block) return nullptr;
        *handle = static_cast<uint32_t>(d_blocks.size() - 1) << HANDLE_OFFSET_BITS |
                  static_cast<uint32_t>(ARENA_FIRST_OFFSET / ARENA_ALIGN);
        return block + ARENA_FIRST_OFFSET;
    }
    if (size > d_left) {
        char* block = add_block(ARENA_BLOCK_BYTES);
        if (!block) return nullptr;
        d_shared = static_cast<uint32_t>(d_blocks.size() - 1);
        d_free = block + ARENA_FIRST_OFFSET;
        d_left = ARENA_BLOCK_BYTES - ARENA_FIRST_OFFSET;
    }
    char* memory = d_free;
    size_t offset = static_cast<size_t>(memory - d_blocks[d_shared]);
    *handle = d_shared << HANDLE_OFFSET_BITS | static_cast<uint32_t>(offset / ARENA_ALIGN);
    d_free += size;
    d_left -= size;
    return memory;
}
