#pragma once
// Path-to-record table of one queue. Has no lock of its own: LiravaQueue
// guards its table (see queue.h).

#include "library/song.h"

struct _hash_entry {
    _obj_info* info;  // not owned
    _hash_entry* next;
};

class LiravaHash {
  public:
    LiravaHash();
    // Frees the entries, never the records.
    ~LiravaHash();
    LiravaHash(const LiravaHash&) = delete;
    LiravaHash& operator=(const LiravaHash&) = delete;

    static unsigned long hash_fun(const char* key);
    // Appends `info` under `key` without looking for an existing entry; 1 on
    // success, 0 (with a message) for a null record or when memory runs out.
    int set_hash(const char* key, _obj_info* info);
    // The first record whose path equals `key`, or null.
    _obj_info* get_hash(const char* key);
    // Unlinks the first entry whose record's path equals `key`; the record stays.
    void delete_hash(const char* key);
    // Calls fn(record, user) for every entry, bucket 0 first, each chain from its head.
    void enumerate_hash(void (*fn)(_obj_info*, void*), void* user);
    unsigned long get_count() const { return d_count; }

  private:
    _hash_entry** d_table;
    unsigned long d_size;  // 4096 buckets; 0 when creation failed
    unsigned long d_count;
};
