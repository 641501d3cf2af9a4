#pragma once
// A 32-bit link to an object of a SlabRegion, used in place of a pointer in
// the tree nodes and their records: half the size on a 64-bit machine, and
// the same layout the box has. It reads and assigns as a T*: a link to null
// is 0, and zero-filled memory holds null links.
//
// Every type that is linked names its region with a specialization of
// slab_region_of, declared right after the type.

#include <cstddef>
#include <cstdint>

#include "library/slab_region.h"

// The region holding every T.
template <class T>
SlabRegion& slab_region_of();

template <class T>
class SlabLink {
  public:
    SlabLink() = default;
    // A null link, so that `parent ? parent->child : nullptr` reads as a link.
    SlabLink(std::nullptr_t) {}
    // `object` must be null or come from T's region.
    SlabLink& operator=(T* object) {
        d_number = slab_region_of<T>().number_of(object);
        return *this;
    }
    T* get() const { return static_cast<T*>(slab_region_of<T>().object_at(d_number)); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

  private:
    uint32_t d_number = 0;
};
