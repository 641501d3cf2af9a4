#pragma once
// Objects of one kind carved from blocks of their region, with the released
// ones kept for reuse: no malloc and no malloc header per object, and each
// object named by its 32-bit number in the region. The blocks go back to the
// region only with the slab. Not thread-safe: the owner serializes its calls.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/slab_region.h"

class ObjectSlab {
  public:
    // Objects of `region`'s size, from `region`.
    explicit ObjectSlab(SlabRegion& region);
    // Gives every block back, and with them every object still in use.
    ~ObjectSlab();
    ObjectSlab(const ObjectSlab&) = delete;
    ObjectSlab& operator=(const ObjectSlab&) = delete;

    // A zeroed object; null when memory runs out.
    void* allocate();
    // Takes back an object `allocate` gave; null does nothing.
    void release(void* object);

  private:
    SlabRegion& d_region;
    size_t d_object_size;
    std::vector<char*> d_blocks;
    char* d_unused = nullptr;  // the never-used rest of the newest block
    size_t d_left = 0;
    uint32_t d_released = 0;  // released objects, each holding the next one's number
};
