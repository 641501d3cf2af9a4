#pragma once
// The one pool of unique texts (LiravaApp::d_strings). Every text of a record
// or node points here, so equal texts are stored once and pointers can be
// compared. Texts stay pooled until the pool is destroyed. Thread-safe: every
// pooling call holds the pool's lock for its whole run.

#include "platform/cascade_mutex.h"
#include "platform/thread_annotations.h"

struct _string_entry {
    char* text;           // private copy
    _string_entry* next;  // next entry of the same bucket
};

class LiravaStringHash {
  public:
    LiravaStringHash();
    ~LiravaStringHash();
    LiravaStringHash(const LiravaStringHash&) = delete;
    LiravaStringHash& operator=(const LiravaStringHash&) = delete;

    // h = h * 65599 + c over the bytes taken as signed, 32-bit wrapping.
    static unsigned long hash_fun(const char* text);
    // The pooled text equal to `text`, added when missing; null (with a message)
    // for a null text or when memory runs out.
    char* alloc_string(const char* text);
    // Pools the first `len` bytes of `text`, or fewer when a NUL comes first.
    char* alloc_string(const char* text, int len);
    // Removes `text` from the pool (unused by the program; texts live forever).
    void delete_hash(const char* text);
    unsigned long get_count();

  private:
    char* pool_locked(const char* text) REQUIRES(d_lock);

    _string_entry** d_table;
    unsigned long d_size;  // 16384 buckets; 0 when creation failed
    unsigned long d_count GUARDED_BY(d_lock);
    CascadeMutex d_lock;
};
