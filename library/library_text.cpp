/*
 * Keeps one process-wide pointer to the current string pool and sends the pooling calls through
 * it. The pointer owns nothing, so an installed pool must outlive its use here. With no pool,
 * pooling logs and yields null, while reserving silently does nothing.
 */
#include "library/library_text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"

namespace {
std::atomic<LiravaStringHash*> installed_pool{nullptr};

// The installed pool; null with a message naming `text` when there is none.
LiravaStringHash* current_pool(const char* text) {
    LiravaStringHash* pool = installed_pool.load(std::memory_order_acquire);
    if (!pool)
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "pool_text: No string pool, cannot pool \"%s\"\n",
                   printable(text));
    return pool;
}
}  // namespace

void install_text_pool(LiravaStringHash* pool) {
    // Pairs with the acquire loads: a thread that sees the new pointer also sees the pool fully
    // constructed.
    installed_pool.store(pool, std::memory_order_release);
}

char* pool_text(const char* text) {
    LiravaStringHash* pool = current_pool(text);
    return pool ? pool->alloc_string(text) : nullptr;
}

char* pool_text(const char* text, int len) {
    LiravaStringHash* pool = current_pool(text);
    return pool ? pool->alloc_string(text, len) : nullptr;
}

void pool_texts(PoolRequest* requests, size_t count) {
    LiravaStringHash* pool = installed_pool.load(std::memory_order_acquire);
    if (pool) {
        pool->alloc_strings(requests, count);
        return;
    }
    for (size_t i = 0; i < count; i++) {
        current_pool(requests[i].text);  // says there is none
        // Overwrites whatever the caller left there, so no stale pointer passes for a result.
        requests[i].pooled = nullptr;
    }
}

void reserve_pooled_texts(unsigned long count) {
    if (LiravaStringHash* pool = installed_pool.load(std::memory_order_acquire))
        pool->reserve(count);
}

ScopedTextPool::ScopedTextPool() : d_previous(installed_pool.load(std::memory_order_acquire)) {
    install_text_pool(&d_pool);
}

ScopedTextPool::~ScopedTextPool() {
    // The body runs before d_pool is destroyed, so the pointer moves off it in time. Nested scopes
    // must end in reverse order, or this reinstalls a dead pool.
    install_text_pool(d_previous);
}
