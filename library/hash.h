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

#include "library/object_slab.h"
#include "library/song.h"

struct _hash_entry {
    SlabLink<_obj_info> info;    // not owned
    uint32_t hash;               // hash_fun of the key the entry was set with
    SlabLink<_hash_entry> next;  // the next entry of the bucket's chain; null ends it
};

// Every table's entries: one for each record of every queue.
template <>
inline SlabRegion& slab_region_of<_hash_entry>() {
    static SlabRegion& region = *new SlabRegion(sizeof(_hash_entry), 1u << 24);
    return region;
}

using HashEntryLink = SlabLink<_hash_entry>;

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
    // set_hash under the record's own path.
    int set_hash(_obj_info* info);
    // set_hash under the record's own path, whose hash_fun is `hash`.
    int set_hash(_obj_info* info, uint32_t hash);
    // Makes the index large enough for `count` more entries at once, so that
    // adding them never grows it; when memory runs out it grows as it fills.
    void reserve(unsigned long count);
    // Asks the processor for the index slot a path hashed to `hash` is looked
    // up in, ahead of the lookup; nothing else.
    void prefetch(uint32_t hash) const;
    // The first record (in chain order) whose path equals `key`, or null.
    _obj_info* get_hash(const char* key);
    // get_hash for a record's path: its pooled halves are compared, not its text.
    _obj_info* get_hash(const SongPath& key);
    // get_hash for a record's path whose hash_fun is `hash`.
    _obj_info* get_hash(const SongPath& key, uint32_t hash);
    // Unlinks the first entry whose record's path equals `key`; the record stays.
    void delete_hash(const char* key);
    void delete_hash(const SongPath& key);
    // Calls fn(record, user) for every entry, bucket 0 first, each chain from
    // its head. `fn` may delete its own record's entry, nothing else.
    void enumerate_hash(void (*fn)(_obj_info*, void*), void* user);
    unsigned long get_count() const { return d_count; }

  private:
    // The index slot holding the first entry with hash `hash` whose record
    // `matches`, or the empty slot that ends its probe. Needs an index.
    template <class Matches>
    unsigned long find_slot(uint32_t hash, Matches matches) const;
    // The record of the first entry matching, or null.
    template <class Matches>
    _obj_info* find(uint32_t hash, Matches matches) const;
    // Unlinks the first entry matching; false when there is none.
    template <class Matches>
    bool remove(uint32_t hash, Matches matches);
    // Appends `info` with hash `hash`; null on success, else what failed.
    const char* add(_obj_info* info, uint32_t hash);
    // Puts `entry` in the index, growing it when it fills; false when memory runs out.
    bool index_entry(_hash_entry* entry);
    // Rehashes the index into `size` slots (a power of two larger than now);
    // false (index unchanged) when memory runs out.
    bool resize_index(unsigned long size);
    // Takes the entry at `slot` out of the index.
    void unindex_slot(unsigned long slot);

    HashEntryLink* d_table;  // the first entry of each bucket's chain
    unsigned long d_size;    // 4096 buckets; 0 when creation failed
    unsigned long d_count;
    HashEntryLink* d_tails;  // the last entry of each bucket's chain

    HashEntryLink* d_index;      // open addressing by hash, linear probing; null: empty
    unsigned long d_index_size;  // a power of two, or 0 before the first entry
    ObjectSlab d_entries{slab_region_of<_hash_entry>()};
};
