#pragma once
// One stretch of address space for every object of one kind (the tree nodes
// of all queues, the song records of all queues), so that an object can be
// named by a 32-bit number, its place in the stretch, instead of a pointer.
// The stretch is reserved whole when the region is made and becomes memory a
// block at a time; each queue's ObjectSlab takes blocks and gives them back
// when it goes. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/cascade_mutex.h"
#include "platform/core/thread_annotations.h"

class SlabRegion {
  public:
    // Reserves room for `capacity` objects of `object_size` bytes (rounded up
    // to hold and align the 32-bit number a released object keeps); aborts
    // with a message when the address space cannot be reserved. The address
    // space stays reserved after the region goes; the program's regions
    // never go, as threads may still read nodes while the process ends.
    SlabRegion(size_t object_size, uint32_t capacity);
    // A region numbering single bytes, for data never released object by
    // object (the texts): room for `capacity` bytes.
    static SlabRegion* of_bytes(uint32_t capacity);
    SlabRegion(const SlabRegion&) = delete;
    SlabRegion& operator=(const SlabRegion&) = delete;

    // The bytes of an object.
    size_t object_size() const { return d_object_size; }
    // The bytes of a block: whole objects and whole pages.
    size_t block_bytes() const { return d_block_bytes; }
    // A zero-filled block; null when the region is full or memory runs out.
    char* take_block() EXCLUDES(d_lock);
    // `count` zero-filled blocks one after the other, from the region's
    // never-used end; null when the region is full or memory runs out.
    char* take_run(size_t count) EXCLUDES(d_lock);
    // Gives back a block take_block gave (or one of a run), and its memory
    // to the system.
    void give_block(char* block) EXCLUDES(d_lock);

    // The number of an object of this region, 0 for null. Aborts for an
    // address outside the region: a link can only name a region's object.
    uint32_t number_of(const void* object) const {
        if (!object) return 0;
        size_t offset = static_cast<size_t>(static_cast<const char*>(object) - d_base);
        if (offset >= d_reserved_bytes) outside_region(object);
        return static_cast<uint32_t>(offset / d_object_size) + 1;
    }
    // The object a number names; null for 0.
    void* object_at(uint32_t number) const {
        return number ? d_base + static_cast<size_t>(number - 1) * d_object_size : nullptr;
    }

  private:
    struct ExactSize {};
    // A region of objects of exactly `object_size` bytes (room for `capacity`).
    SlabRegion(ExactSize, size_t object_size, uint32_t capacity);
    [[noreturn]] void outside_region(const void* object) const;
    // `count` blocks from the never-used end; null when they do not fit.
    char* take_unused_locked(size_t count) REQUIRES(d_lock);

    const size_t d_object_size;
    size_t d_block_bytes;
    size_t d_reserved_bytes;
    char* d_base;
    CascadeMutex d_lock;
    size_t d_used_bytes GUARDED_BY(d_lock) = 0;  // blocks ever handed out, from the base
    std::vector<char*> d_free_blocks GUARDED_BY(d_lock);
};
