// Named zones as a registry inside the process: name -> zone, each zone a
// buffer with its own lock, alive while a handle holds it.

#include "platform/image/cascade_shared_mem_zone.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <new>

#include "platform/core/cascade_mutex.h"

struct CascadeSharedMemZone::Zone {
    CascadeMutex lock;
    // 32-bit words, so the bytes suit pixel words.
    std::unique_ptr<uint32_t[]> words GUARDED_BY(lock);
    size_t size GUARDED_BY(lock) = 0;

    // Makes the zone at least `wanted` bytes, keeping its bytes and zeroing
    // the new ones; false when memory runs out.
    bool grow(size_t wanted) REQUIRES(lock) {
        if (wanted <= size) return true;
        const size_t count = (wanted + sizeof(uint32_t) - 1) / sizeof(uint32_t);
        std::unique_ptr<uint32_t[]> bigger(new (std::nothrow) uint32_t[count]());
        if (!bigger) return false;
        if (words) memcpy(bigger.get(), words.get(), size);
        words = std::move(bigger);
        size = wanted;
        return true;
    }
};

namespace {

// The zones by name. A zone leaves the registry when its last handle goes;
// expired entries are swept at the next Open.
CascadeMutex g_registry_lock;
std::map<std::string, std::weak_ptr<CascadeSharedMemZone::Zone>> g_zones
    GUARDED_BY(g_registry_lock);

// The zone `name`, made when absent and `create` is set; null otherwise.
std::shared_ptr<CascadeSharedMemZone::Zone> find_zone(const std::string& name, bool create) {
    CascadeLock guard(g_registry_lock);
    std::erase_if(g_zones, [](const auto& entry) { return entry.second.expired(); });
    auto found = g_zones.find(name);
    if (found != g_zones.end()) return found->second.lock();
    if (!create) return nullptr;
    auto zone = std::make_shared<CascadeSharedMemZone::Zone>();
    g_zones.emplace(name, zone);
    return zone;
}

}  // namespace

bool CascadeSharedMemZone::Open(const char* name, size_t size, bool create) {
    Close();
    if (!name || !*name || size == 0 || size > MAX_SIZE) return false;
    std::shared_ptr<Zone> zone = find_zone(name, create);
    if (!zone) return false;
    {
        CascadeLock guard(zone->lock);
        if (size > zone->size && (!create || !zone->grow(size))) return false;
    }
    d_zone = std::move(zone);
    d_size = size;
    return true;
}

// The zone's lock is held from MapLock to Unlock, across calls: the analysis
// follows it as this handle's capability instead.
void* CascadeSharedMemZone::MapLock() NO_THREAD_SAFETY_ANALYSIS {
    if (!d_zone) return nullptr;
    d_zone->lock.Lock();
    return d_zone->words.get();
}

void CascadeSharedMemZone::Unlock() NO_THREAD_SAFETY_ANALYSIS {
    if (d_zone) d_zone->lock.Unlock();
}

void CascadeSharedMemZone::Close() {
    d_zone.reset();
    d_size = 0;
}
