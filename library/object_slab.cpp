#include "library/object_slab.h"

#include <cstdlib>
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

namespace {
constexpr size_t SLAB_BLOCK_BYTES = 64 * 1024;
constexpr size_t SLAB_ALIGN = alignof(void*);
constexpr size_t SLAB_HEADER = (sizeof(void*) + SLAB_ALIGN - 1) / SLAB_ALIGN * SLAB_ALIGN;
}  // namespace

ObjectSlab::ObjectSlab(size_t object_size)
    : d_object_size((object_size < sizeof(void*) ? sizeof(void*) : object_size) + SLAB_ALIGN - 1) {
    d_object_size -= d_object_size % SLAB_ALIGN;
}

ObjectSlab::~ObjectSlab() {
    while (d_blocks) {
        Block* next = d_blocks->next;
        SLAB_UNPOISON(d_blocks, SLAB_BLOCK_BYTES);
        free(d_blocks);
        d_blocks = next;
    }
}

void* ObjectSlab::allocate() {
    void* object;
    if (d_released) {
        object = d_released;
        SLAB_UNPOISON(object, d_object_size);
        memcpy(&d_released, object, sizeof(void*));
    } else {
        if (d_left < d_object_size) {
            auto* block = static_cast<Block*>(malloc(SLAB_BLOCK_BYTES));
            if (!block) return nullptr;
            block->next = d_blocks;
            d_blocks = block;
            d_unused = reinterpret_cast<char*>(block) + SLAB_HEADER;
            d_left = SLAB_BLOCK_BYTES - SLAB_HEADER;
            SLAB_POISON(d_unused, d_left);
        }
        object = d_unused;
        SLAB_UNPOISON(object, d_object_size);
        d_unused += d_object_size;
        d_left -= d_object_size;
    }
    memset(object, 0, d_object_size);
    return object;
}

void ObjectSlab::release(void* object) {
    if (!object) return;
    memcpy(object, &d_released, sizeof(void*));
    d_released = object;
    SLAB_POISON(object, d_object_size);
}
