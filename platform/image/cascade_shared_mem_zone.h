#pragma once
// Named memory zones shared by the threads of the process: whoever opens a
// zone by name gets the same bytes. A zone lives while a handle to it is
// open. Its bytes are read and written only between MapLock and Unlock, which
// hold the zone's lock, so one thread at a time fills it.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/thread_annotations.h"

class CAPABILITY("zone") CascadeSharedMemZone {
  public:
    // The largest zone; larger sizes are refused.
    static constexpr size_t MAX_SIZE = 64u * 1024 * 1024;

    CascadeSharedMemZone() = default;
    CascadeSharedMemZone(const CascadeSharedMemZone&) = delete;
    CascadeSharedMemZone& operator=(const CascadeSharedMemZone&) = delete;
    // Closes the handle (it must not be mapped).
    ~CascadeSharedMemZone() { Close(); }

    // Opens the zone `name` with at least `size` bytes. With `create`, a zone
    // that does not exist is made (its bytes zero) and one smaller than
    // `size` grows (keeping its bytes); without it, either case fails. False
    // also for an empty name, a size of 0 or above MAX_SIZE, or when memory
    // runs out. A handle already open is closed first.
    bool Open(const char* name, size_t size, bool create) EXCLUDES(this);
    // Locks the zone and returns the address of its bytes (aligned for 32-bit
    // words), valid until Unlock; null (and nothing held) when the handle is
    // not open.
    void* MapLock() TRY_ACQUIRE(true);
    // Releases the lock MapLock took.
    void Unlock() RELEASE();
    // Closes the handle; the zone goes with its last handle.
    void Close() EXCLUDES(this);
    bool IsOpen() const { return d_zone != nullptr; }
    // The size this handle opened the zone with; 0 when not open.
    size_t GetSize() const { return d_size; }

    struct Zone;

  private:
    std::shared_ptr<Zone> d_zone;
    size_t d_size = 0;
};
