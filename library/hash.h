#pragma once
// Path-to-record table of one queue. Has no lock of its own: LiravaQueue
// guards its table (see queue.h).
//
// The buckets and their chains are what the table is: the database file
// follows their walk (bucket by the hash's low 12 bits, each chain from its
// head), so they never change shape. Beside them the table keeps the tail of
// each chain, so that adding costs no walk, and an index by path that grows
// with the table, so that a lookup costs no walk either, at any size.

#include <cstdint>

#include "library/song.h"

struct _hash_entry {
    SlabLink<_obj_info> info;  // not owned
    uint32_t hash;             // hash_fun of the key the entry was set with
    uint32_t next;             // the next entry of the bucket's chain; 0 ends it
};

class LiravaHash {
  public:
    LiravaHash();
    // Frees the entries, never the records.
    ~LiravaHash();
    LiravaHash(const LiravaHash&) = delete;
    LiravaHash& operator=(const LiravaHash&) = delete;

    static unsigned long hash_fun(const char* key);
    // Appends `info` under `key`, which is the record's path, without looking
    // for an existing entry; 1 on success, 0 (with a message) for a null
    // record or when memory runs out.
    int set_hash(const char* key, _obj_info* info);
    // set_hash with hash_fun(key) known already.
    int set_hash(const char* key, _obj_info* info, uint32_t hash);
    // The first record (in chain order) whose path equals `key`, or null.
    _obj_info* get_hash(const char* key);
    // get_hash with hash_fun(key) known already.
    _obj_info* get_hash(const char* key, uint32_t hash);
    // Unlinks the first entry whose record's path equals `key`; the record stays.
    void delete_hash(const char* key);
    // Calls fn(record, user) for every entry, bucket 0 first, each chain from
    // its head. `fn` may delete its own record's entry, nothing else.
    void enumerate_hash(void (*fn)(_obj_info*, void*), void* user);
    unsigned long get_count() const { return d_count; }

  private:
    // Entries are named by 32-bit numbers, 0 being none: number n is entry
    // n - 1 of the blocks taken in order.
    static constexpr uint32_t ENTRY_BLOCK_BITS = 10;
    static constexpr uint32_t ENTRIES_PER_BLOCK = 1u << ENTRY_BLOCK_BITS;

    // The entry of a number that is not 0.
    _hash_entry& entry_at(uint32_t number) const {
        return d_blocks[(number - 1) >> ENTRY_BLOCK_BITS][(number - 1) & (ENTRIES_PER_BLOCK - 1)];
    }
    // The index slot holding the first entry for `key` (hash `hash`), or
    // the empty slot that ends its probe.
    unsigned long find_slot(const char* key, uint32_t hash) const;
    // Puts entry `number` in the index, growing it when it fills; false when memory runs out.
    bool index_entry(uint32_t number);
    // Takes the entry at `slot` out of the index.
    void unindex_slot(unsigned long slot);
    // The number of a zeroed entry from the free list or a new block; 0 when
    // memory or numbers run out.
    uint32_t new_entry();
    void free_entry(uint32_t number);

    uint32_t* d_table;     // the first entry of each bucket's chain
    unsigned long d_size;  // 4096 buckets; 0 when creation failed
    unsigned long d_count;
    uint32_t* d_tails;  // the last entry of each bucket's chain

    uint32_t* d_index;           // open addressing by hash, linear probing; 0: empty
    unsigned long d_index_size;  // a power of two, or 0 before the first entry
    // Every block of entries, by number; deleted entries wait on the free list.
    _hash_entry** d_blocks;
    uint32_t d_block_count;
    uint32_t d_block_room;    // d_blocks' length
    uint32_t d_free_entries;  // chained through `next`
    uint32_t d_block_used;    // entries used of the newest block
};
