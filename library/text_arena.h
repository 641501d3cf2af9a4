#pragma once
// Memory carved from large blocks for texts that live until their owner goes:
// one malloc per block instead of one per text, and no per-text overhead.
// Nothing is given back before the arena is destroyed. Not thread-safe: the
// owner serializes its calls.
//
// Every allocation is also named by a 32-bit handle (the block's number and
// the offset in it), so that a table of texts can hold half-size entries.

#include <cstddef>
#include <cstdint>
#include <vector>

class TextArena {
  public:
    TextArena() = default;
    // Frees every block.
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // `size` bytes aligned for a 32-bit word, valid until the arena is
    // destroyed, and their handle in *handle (never 0); null when memory runs
    // out or the handles are used up.
    void* allocate(size_t size, uint32_t* handle);
    // The memory of a handle `allocate` gave.
    char* at(uint32_t handle) const {
        return d_blocks[handle >> HANDLE_OFFSET_BITS] + ((handle & HANDLE_OFFSET_MASK) << 2);
    }

  private:
    // A handle: the block's number above the offset in 32-bit words.
    static constexpr int HANDLE_OFFSET_BITS = 14;
    static constexpr uint32_t HANDLE_OFFSET_MASK = (1u << HANDLE_OFFSET_BITS) - 1;
    // Adds a block of `bytes`; null when memory runs out or the handles are used up.
    char* add_block(size_t bytes);

    std::vector<char*> d_blocks;  // by number; a handle's block
    char* d_free = nullptr;       // the unused rest of the newest shared block
    size_t d_left = 0;
    uint32_t d_shared = 0;  // the number of the newest shared block
};
