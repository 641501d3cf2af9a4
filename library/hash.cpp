/*
 * Keeps two structures over one set of entries: bucket chains, which give the walk order, and an
 * open-addressed index, which answers lookups. Adding puts an entry in the index first, then at
 * its chain's tail; removal takes it out of both before releasing it. Lookups go through the index
 * alone and enumeration through the chains alone, so the two must hold the same entries. A d_size
 * of 0 marks failed construction.
 */
#include "library/hash.h"

#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "library/stringhash.h"

namespace {
// Must stay a power of two, because buckets are picked by masking with d_size - 1.
constexpr unsigned long PATH_HASH_BUCKETS = 0x1000;
// Also a power of two, for masking and doubling. 1024 slots take 512 entries; the 513th needs 1026
// and doubles the index to 2048.
constexpr unsigned long PATH_INDEX_INITIAL_SLOTS = 0x400;

// The first index slot to probe: the hash's bits mixed, since paths that
// differ in their last byte differ only in the low bits.
unsigned long home_slot(uint32_t hash, unsigned long size) {
    // Bit 32 of the product already depends on all 32 hash bits, so the mask, which keeps only low
    // bits, still sees the whole hash.
    return static_cast<unsigned long>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32) &
           (size - 1);
}

}  // namespace

LiravaHash::LiravaHash()
    : d_table(nullptr), d_size(0), d_count(0), d_tails(nullptr), d_index(nullptr), d_index_size(0) {
    d_table = static_cast<HashEntryLink*>(calloc(PATH_HASH_BUCKETS + 1, sizeof(HashEntryLink)));
    d_tails = static_cast<HashEntryLink*>(calloc(PATH_HASH_BUCKETS, sizeof(HashEntryLink)));
    if (!d_table || !d_tails) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Hash table initialization failed!\n");
        return;
    }
    // Set only once both arrays exist; while it is 0, adds fail, lookups return null and
    // enumeration visits nothing.
    d_size = PATH_HASH_BUCKETS;
}

LiravaHash::~LiravaHash() {
    LIRAVA_LOG(library_domain, 4, "    freeing hash table...\n");
    free(d_index);
    free(d_tails);
    free(d_table);
}

unsigned long LiravaHash::hash_fun(const char* key) {
    return LiravaStringHash::hash_fun(key);
}

template <class Matches>
unsigned long LiravaHash::find_slot(uint32_t hash, Matches matches) const {
    // Needs a non-empty index with a free slot: the free slot is what ends a failed search. The
    // stored hash is compared first, so paths are compared only when hashes agree.
    unsigned long mask = d_index_size - 1;
    for (unsigned long slot = home_slot(hash, d_index_size);; slot = (slot + 1) & mask) {
        const _hash_entry* entry = d_index[slot];
        if (!entry) return slot;
        if (entry->hash == hash && matches(*entry->info)) return slot;
    }
}

template <class Matches>
_obj_info* LiravaHash::find(uint32_t hash, Matches matches) const {
    // A non-zero d_count implies that an index exists, because entries are indexed before they are
    // counted.
    if (d_size == 0 || d_count == 0) return nullptr;
    const _hash_entry* entry = d_index[find_slot(hash, matches)];
    return entry ? entry->info.get() : nullptr;
}

template <class Matches>
bool LiravaHash::remove(uint32_t hash, Matches matches) {
    // True although nothing was removed, so delete_hash logs no "Failed to find" for a table that
    // was never set up.
    if (d_size == 0) return true;
    unsigned long slot = d_count ? find_slot(hash, matches) : 0;
    _hash_entry* found = d_count ? d_index[slot].get() : nullptr;
    if (!found) return false;
    unindex_slot(slot);
    unsigned long bucket = hash & (d_size - 1);
    _hash_entry* previous = nullptr;
    // Chains link forward only, so the predecessor is found by walking from the head. The entry is
    // sure to be there, since add chose its bucket from the same hash.
    for (_hash_entry* entry = d_table[bucket]; entry != found; entry = entry->next)
        previous = entry;
    if (previous) {
        previous->next = found->next.get();
    } else {
        d_table[bucket] = found->next.get();
    }
    // When the last entry of a chain goes, previous is null, and the next add to this bucket sets
    // the head again.
    if (d_tails[bucket] == found) d_tails[bucket] = previous;
    d_entries.release(found);
    d_count--;
    return true;
}

bool LiravaHash::index_entry(_hash_entry* entry) {
    // At most half full, so probes stay short and one slot is always empty.
    if ((d_count + 1) * 2 > d_index_size) {
        unsigned long size = d_index_size ? d_index_size * 2 : PATH_INDEX_INITIAL_SLOTS;
        if (size > SIZE_MAX / sizeof(HashEntryLink) || !resize_index(size)) return false;
    }
    unsigned long slot = home_slot(entry->hash, d_index_size);
    while (d_index[slot]) slot = (slot + 1) & (d_index_size - 1);
    // An equal key lands further along the probe than those before it, so the earliest one added
    // is found first.
    d_index[slot] = entry;
    return true;
}

bool LiravaHash::resize_index(unsigned long size) {
    auto* index = static_cast<HashEntryLink*>(calloc(size, sizeof(HashEntryLink)));
    if (!index) return false;
    // Walking the old table in slot order from an empty slot keeps equal
    // keys in the order they were indexed: the first is found first.
    unsigned long start = 0;
    while (start < d_index_size && d_index[start]) start++;
    // With a run in slots 1022, 1023, 0 and 1, starting at slot 0 would move its last two entries
    // ahead of its first two. For a first index the old size is 0 and nothing is copied.
    for (unsigned long n = 0; n < d_index_size; n++) {
        HashEntryLink old = d_index[(start + n) & (d_index_size - 1)];
        if (!old) continue;
        unsigned long slot = home_slot(old->hash, size);
        while (index[slot]) slot = (slot + 1) & (size - 1);
        index[slot] = old;
    }
    free(d_index);
    d_index = index;
    d_index_size = size;
    return true;
}

void LiravaHash::prefetch(uint32_t hash) const {
    if (d_index_size) __builtin_prefetch(&d_index[home_slot(hash, d_index_size)]);
}

void LiravaHash::reserve(unsigned long count) {
    if (d_size == 0) return;
    unsigned long size = d_index_size ? d_index_size : PATH_INDEX_INITIAL_SLOTS;
    // The same half-full test as index_entry: reserving 1000 in an empty table needs 2000, so 1024
    // becomes 2048.
    while ((d_count + count) * 2 > size) {
        if (size > SIZE_MAX / 2 / sizeof(HashEntryLink)) return;
        size *= 2;
    }
    // A failure can be ignored: the old index stays in place and index_entry grows it later.
    if (size != d_index_size) resize_index(size);
}

void LiravaHash::unindex_slot(unsigned long hole) {
    // Backward-shift deletion keeps every probe unbroken and equal keys in order.
    unsigned long mask = d_index_size - 1;
    d_index[hole] = nullptr;
    for (unsigned long slot = (hole + 1) & mask; d_index[slot]; slot = (slot + 1) & mask) {
        unsigned long home = home_slot(d_index[slot]->hash, d_index_size);
        // Moves an entry only if its home is not past the hole, measured round the wrap. With the
        // hole at 5, an entry in slot 7 with home 4 moves (3 >= 2); with home 6 it stays (1 < 2),
        // as a probe from 6 would miss it in 5.
        if (((slot - home) & mask) >= ((slot - hole) & mask)) {
            d_index[hole] = d_index[slot];
            d_index[slot] = nullptr;
            hole = slot;
        }
    }
}

int LiravaHash::set_hash(const char* key, _obj_info* info) {
    if (!key) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Trying to add a NULL key.\n");
        return 0;
    }
    if (!info) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Trying to add a NULL node. Key = %s\n",
                   key);
        return 0;
    }
    const char* failure = add(info, static_cast<uint32_t>(hash_fun(key)));
    if (!failure) return 1;
    LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: %s. Key = %s\n", failure, key);
    return 0;
}

int LiravaHash::set_hash(_obj_info* info) {
    return set_hash(info, info && info->path ? info->path.hash() : 0);
}

int LiravaHash::set_hash(_obj_info* info, uint32_t hash) {
    // Passing a null key reuses the other overload's message and its 0 result.
    if (!info || !info->path) return set_hash(nullptr, info);
    const char* failure = add(info, hash);
    if (!failure) return 1;
    LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: %s. Key = %s\n", failure,
               info->path.str().c_str());
    return 0;
}

const char* LiravaHash::add(_obj_info* info, uint32_t hash) {
    if (d_size == 0) return "Hash table not initialized";
    auto* entry = static_cast<_hash_entry*>(d_entries.allocate());
    if (!entry) return "Failed to allocate memory";
    entry->info = info;
    entry->hash = hash;
    // Done before the chain is touched, so a failure here only has to release the entry.
    if (!index_entry(entry)) {
        d_entries.release(entry);
        return "Failed to allocate memory";
    }
    unsigned long bucket = hash & (d_size - 1);
    if (d_tails[bucket]) {
        d_tails[bucket]->next = entry;
    } else {
        d_table[bucket] = entry;
    }
    d_tails[bucket] = entry;
    d_count++;
    return nullptr;
}

_obj_info* LiravaHash::get_hash(const char* key) {
    if (!key) return nullptr;
    return find(static_cast<uint32_t>(hash_fun(key)),
                [key](const _obj_info& info) { return info.path.equals(key); });
}

_obj_info* LiravaHash::get_hash(const SongPath& key) {
    return get_hash(key, key ? key.hash() : 0);
}

// The hash must be the one the entry was added under; with another, an equal path is not found.
_obj_info* LiravaHash::get_hash(const SongPath& key, uint32_t hash) {
    if (!key) return nullptr;
    return find(hash, [&key](const _obj_info& info) { return info.path == key; });
}

void LiravaHash::delete_hash(const char* key) {
    if (!key) return;
    if (!remove(static_cast<uint32_t>(hash_fun(key)),
                [key](const _obj_info& info) { return info.path.equals(key); }))
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "delete_hash: Failed to find %s in table\n", key);
}

void LiravaHash::delete_hash(const SongPath& key) {
    if (!key) return;
    if (!remove(key.hash(), [&key](const _obj_info& info) { return info.path == key; }))
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "delete_hash: Failed to find %s in table\n",
                   key.str().c_str());
}

void LiravaHash::enumerate_hash(void (*fn)(_obj_info*, void*), void* user) {
    if (!fn) return;
    for (unsigned long bucket = 0; bucket < d_size; bucket++) {
        _hash_entry* entry = d_table[bucket];
        while (entry) {
            // Were fn to delete the following entry instead, this saved pointer would refer to a
            // released one.
            _hash_entry* next = entry->next;  // read first: fn may unlink its own entry
            fn(entry->info, user);
            entry = next;
        }
    }
}
