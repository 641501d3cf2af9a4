/*
 * Hands out zeroed objects, taking the most recently released one first and otherwise cutting the
 * next from the newest block. Released objects form a list through their own first four bytes,
 * with number 0 as its end.
 */
#include "library/object_slab.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A released object stays poisoned until it is handed out again, so a use
// after release is caught as a use after free would be.
#define SLAB_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define SLAB_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define SLAB_POISON(address, size) ((void)(address), (void)(size))
#define SLAB_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

ObjectSlab::ObjectSlab(SlabRegion& region)
    : d_region(region), d_object_size(region.object_size()) {}

ObjectSlab::~ObjectSlab() {
    for (char* block : d_blocks) {
        SLAB_UNPOISON(block, d_region.block_bytes());
        d_region.give_block(block);
    }
}

void* ObjectSlab::allocate() {
    void* object;
    if (d_released) {
        object = d_region.object_at(d_released);
        SLAB_UNPOISON(object, d_object_size);
        memcpy(&d_released, object, sizeof(d_released));
    } else {
        if (d_left < d_object_size) {
            // Making room first means push_back cannot throw while a new block is held by nobody.
            d_blocks.reserve(d_blocks.size() + 1);
            char* block = d_region.take_block();
            if (!block) return nullptr;
            d_blocks.push_back(block);
            d_unused = block;
            d_left = d_region.block_bytes();
            SLAB_POISON(d_unused, d_left);
        }
        object = d_unused;
        SLAB_UNPOISON(object, d_object_size);
        d_unused += d_object_size;
        d_left -= d_object_size;
    }
    // Also wipes the list link left in a reused object.
    memset(object, 0, d_object_size);
    return object;
}

void ObjectSlab::release(void* object) {
    if (!object) return;
    // The link is written before poisoning, which would make this write an error; allocate
    // unpoisons before reading it back.
    memcpy(object, &d_released, sizeof(d_released));
    d_released = d_region.number_of(object);
    SLAB_POISON(object, d_object_size);
}
