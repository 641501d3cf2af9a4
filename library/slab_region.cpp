#include "library/slab_region.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {
constexpr size_t BLOCK_TARGET_BYTES = 64 * 1024;
constexpr size_t OBJECT_ALIGN = alignof(uint32_t);

// The room an object takes: enough for the number a released object holds,
// and a multiple of that number's alignment.
size_t object_room(size_t object_size) {
    size_t room = std::max(object_size, sizeof(uint32_t)) + OBJECT_ALIGN - 1;
    return room - room % OBJECT_ALIGN;
}
}  // namespace

SlabRegion::SlabRegion(size_t object_size, uint32_t capacity)
    : SlabRegion(ExactSize{}, object_room(object_size), capacity) {}

SlabRegion* SlabRegion::of_bytes(uint32_t capacity) {
    return new SlabRegion(ExactSize{}, 1, capacity);
}

SlabRegion::SlabRegion(ExactSize, size_t object_size, uint32_t capacity)
    : d_object_size(object_size) {
    // A block starts on a page and holds whole objects, so that numbers stay
    // plain multiples of the object size and blocks can go back page by page.
    long page = sysconf(_SC_PAGESIZE);
    size_t unit = std::lcm(static_cast<size_t>(page > 0 ? page : 4096), d_object_size);
    d_block_bytes = (BLOCK_TARGET_BYTES + unit - 1) / unit * unit;
    size_t wanted = static_cast<size_t>(capacity) * d_object_size;
    d_reserved_bytes = (wanted + d_block_bytes - 1) / d_block_bytes * d_block_bytes;
    void* base = mmap(nullptr, d_reserved_bytes, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        fprintf(stderr, "Cannot reserve %zu bytes of address space for the library\n",
                d_reserved_bytes);
        abort();
    }
    d_base = static_cast<char*>(base);
}

char* SlabRegion::take_block() {
    CascadeLock guard(d_lock);
    if (!d_free_blocks.empty()) {
        char* block = d_free_blocks.back();
        if (mprotect(block, d_block_bytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
        d_free_blocks.pop_back();
        return block;
    }
    return take_unused_locked(1);
}

char* SlabRegion::take_run(size_t count) {
    CascadeLock guard(d_lock);
    return take_unused_locked(count);
}

char* SlabRegion::take_unused_locked(size_t count) {
    if (count == 0 || count > (d_reserved_bytes - d_used_bytes) / d_block_bytes) return nullptr;
    char* first = d_base + d_used_bytes;
    if (mprotect(first, count * d_block_bytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
    d_used_bytes += count * d_block_bytes;
    return first;
}

void SlabRegion::give_block(char* block) {
    // Back to reserved address space: the pages go to the system, and the
    // block reads as zeros when it is taken again. Should the system refuse,
    // the block keeps its pages, cleared.
    if (mmap(block, d_block_bytes, PROT_NONE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED)
        memset(block, 0, d_block_bytes);
    CascadeLock guard(d_lock);
    d_free_blocks.push_back(block);
}

void SlabRegion::outside_region(const void* object) const {
    fprintf(stderr, "%p is not an object of the library's region at %p\n", object,
            static_cast<const void*>(d_base));
    abort();
}
