#pragma once
// Memory carved from large blocks for texts that live until their owner goes:
// one malloc per block instead of one per text, and no per-text overhead.
// Nothing is given back before the arena is destroyed. Not thread-safe: the
// owner serializes its calls.

#include <cstddef>

class TextArena {
  public:
    TextArena() = default;
    // Frees every block.
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // `size` bytes aligned for a 32-bit word, valid until the arena is
    // destroyed; null when memory runs out.
    void* allocate(size_t size);

  private:
    struct Block {
        Block* next;
    };
    Block* d_blocks = nullptr;  // newest first
    char* d_free = nullptr;     // the unused rest of the newest shared block
    size_t d_left = 0;
};
