#pragma once
// The one pool of unique texts (LiravaApp::d_strings). Every text of a record
// or node points here, so equal texts are stored once and pointers can be
// compared. Texts stay pooled until the pool is destroyed. Thread-safe: every
// pooling call holds the pool's lock for its whole run.
//
// Nothing ever walks the pool, so its layout is free: an open-addressed table
// of 32-bit arena handles that doubles as it fills (a lookup costs one probe
// or two at any size), and the texts carved from large blocks, each followed
// only by its NUL: a text's hash is worked out again when the table grows.

#include <cstddef>
#include <cstdint>

#include "library/text_arena.h"
#include "platform/core/cascade_mutex.h"
#include "platform/core/thread_annotations.h"

// One text of a batch for LiravaStringHash::alloc_strings: the first
// `length` bytes of `text` (fewer when a NUL comes first) in, the pooled copy
// out (null, with the pool's message, when memory runs out).
struct PoolRequest {
    const char* text;
    size_t length;
    char* pooled;
};

class LiravaStringHash {
  public:
    LiravaStringHash();
    ~LiravaStringHash();
    LiravaStringHash(const LiravaStringHash&) = delete;
    LiravaStringHash& operator=(const LiravaStringHash&) = delete;

    // h = h * 65599 + c over the bytes taken as signed, 32-bit wrapping.
    static unsigned long hash_fun(const char* text);
    // hash_fun of a text that begins with one whose hash_fun is `hash` and
    // goes on with `text`.
    static uint32_t hash_more(uint32_t hash, const char* text);
    // The pooled text equal to `text`, added when missing; null (with a message)
    // for a null text or when memory runs out.
    char* alloc_string(const char* text);
    // Pools the first `len` bytes of `text`, or fewer when a NUL comes first.
    char* alloc_string(const char* text, int len);
    // Pools every request (see PoolRequest; a null text gets the message of
    // alloc_string), one after the other, under one taking of the lock. The
    // table slots and texts they need are fetched for the whole batch first,
    // so that their cache misses overlap instead of following one another.
    void alloc_strings(PoolRequest* requests, size_t count);
    // Makes the table large enough for `count` more texts at once, so that
    // pooling them never grows it; when memory runs out it grows as it fills.
    void reserve(unsigned long count);
    // Removes `text` from the pool (unused by the program; texts live forever).
    // Its bytes stay in the pool's blocks until the pool goes.
    void delete_hash(const char* text);
    unsigned long get_count();

  private:
    // One step of hash_fun. Bytes 0x80-0xff count as negative, as on the box,
    // so the buckets (and the order in which tables are walked) match across
    // machines.
    static uint32_t hash_step(uint32_t hash, char byte) {
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte))) +
               hash * 65599u;
    }
    // The pooled copy of the `length` bytes of `text`, whose hash is `hash`.
    char* pool_locked(const char* text, size_t length, uint32_t hash) REQUIRES(d_lock);
    // The slot where the `length` bytes of `text` are, or the empty slot
    // where they would go.
    unsigned long find_slot(const char* text, size_t length, uint32_t hash) const REQUIRES(d_lock);
    // Rehashes the table into `size` slots (a power of two larger than
    // now); false (table unchanged) when memory runs out.
    bool resize(unsigned long size) REQUIRES(d_lock);
    // True when `texts` texts fill a table of `size` slots past its load limit.
    static bool over_load(unsigned long texts, unsigned long size);

    // The pooled text of a slot's handle.
    char* text_of(uint32_t handle) const REQUIRES(d_lock) { return d_arena.at(handle); }

    uint32_t* d_slots GUARDED_BY(d_lock);     // arena handles of the pooled texts; 0: empty
    unsigned long d_size GUARDED_BY(d_lock);  // slots, a power of two; 0 when creation failed
    unsigned long d_count GUARDED_BY(d_lock);
    TextArena d_arena GUARDED_BY(d_lock);
    CascadeMutex d_lock;
};
