#pragma once
// Memory carved from large blocks for texts that live until their owner goes:
// no malloc and no per-text overhead. The blocks come from the one region of
// every pooled text (text_region), so that every allocation is also named by
// a 32-bit number, its place in the region: a table of texts, a record or a
// node holds that number instead of a pointer. Nothing is given back before
// the arena is destroyed. Not thread-safe: the owner serializes its calls.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/slab_region.h"

// The region of every arena's texts, counted in bytes: room for nearly 4 GiB.
SlabRegion& text_region();

class TextArena {
  public:
    TextArena() = default;
    // Gives every block back to the region.
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // `size` bytes (texts need no alignment), valid until the arena is
    // destroyed, and their number in the region in *handle (never 0); null
    // when memory or the region runs out.
    void* allocate(size_t size, uint32_t* handle);
    // The memory of a handle `allocate` gave.
    static char* at(uint32_t handle) { return static_cast<char*>(text_region().object_at(handle)); }

  private:
    // Blocks taken together: one, or a run for a text larger than a block.
    struct Run {
        char* first;
        size_t blocks;
    };
    // Takes `blocks` blocks; null when memory or the region runs out.
    char* add_run(size_t blocks);

    std::vector<Run> d_runs;
    char* d_free = nullptr;  // the unused rest of the newest shared block
    size_t d_left = 0;
};
