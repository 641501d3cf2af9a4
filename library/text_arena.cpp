#include "library/text_arena.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Large enough that malloc's own overhead vanishes, small enough that an
// almost empty arena (a test's pool) costs little.
constexpr size_t ARENA_BLOCK_BYTES = 64 * 1024;
// A request above this gets a block of its own, so the shared block's rest is kept.
constexpr size_t ARENA_LARGE_REQUEST = ARENA_BLOCK_BYTES / 4;
constexpr size_t ARENA_ALIGN = alignof(uint32_t);
constexpr size_t ARENA_HEADER = (sizeof(void*) + ARENA_ALIGN - 1) / ARENA_ALIGN * ARENA_ALIGN;
}  // namespace

TextArena::~TextArena() {
    while (d_blocks) {
        Block* next = d_blocks->next;
        free(d_blocks);
        d_blocks = next;
    }
}

void* TextArena::allocate(size_t size) {
    if (size > SIZE_MAX - ARENA_HEADER - ARENA_ALIGN) return nullptr;
    size = (size + ARENA_ALIGN - 1) / ARENA_ALIGN * ARENA_ALIGN;
    if (size > ARENA_LARGE_REQUEST) {
        // Linked behind the newest block: the shared block stays where it is.
        auto* block = static_cast<Block*>(malloc(ARENA_HEADER + size));
        if (!block) return nullptr;
        if (d_blocks) {
            block->next = d_blocks->next;
            d_blocks->next = block;
        } else {
            block->next = nullptr;
            d_blocks = block;
        }
        return reinterpret_cast<char*>(block) + ARENA_HEADER;
    }
    if (size > d_left) {
        auto* block = static_cast<Block*>(malloc(ARENA_BLOCK_BYTES));
        if (!block) return nullptr;
        block->next = d_blocks;
        d_blocks = block;
        d_free = reinterpret_cast<char*>(block) + ARENA_HEADER;
        d_left = ARENA_BLOCK_BYTES - ARENA_HEADER;
    }
    void* memory = d_free;
    d_free += size;
    d_left -= size;
    return memory;
}
