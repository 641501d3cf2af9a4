#pragma once
// Objects of one size carved from large blocks, with the released ones kept
// for reuse: one malloc per block instead of one per object, and no malloc
// header beside each object. The blocks go only with the slab. Not
// thread-safe: the owner serializes its calls.

#include <cstddef>

class ObjectSlab {
  public:
    // Objects of `object_size` bytes, aligned for a pointer.
    explicit ObjectSlab(size_t object_size);
    // Frees every block, and with them every object still in use.
    ~ObjectSlab();
    ObjectSlab(const ObjectSlab&) = delete;
    ObjectSlab& operator=(const ObjectSlab&) = delete;

    // A zeroed object; null when memory runs out.
    void* allocate();
    // Takes back an object `allocate` gave; null does nothing.
    void release(void* object);

  private:
    struct Block {
        Block* next;
    };
    size_t d_object_size;
    Block* d_blocks = nullptr;
    char* d_unused = nullptr;  // the never-used rest of the newest block
    size_t d_left = 0;
    void* d_released = nullptr;  // released objects, each holding the next one's address
};
