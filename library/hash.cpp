#include "library/hash.h"

#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "library/stringhash.h"

namespace {
constexpr unsigned long PATH_HASH_BUCKETS = 0x1000;
constexpr unsigned long PATH_INDEX_INITIAL_SLOTS = 0x400;

// The first index slot to probe: the hash's bits mixed, since paths that
// differ in their last byte differ only in the low bits.
unsigned long home_slot(uint32_t hash, unsigned long size) {
    return static_cast<unsigned long>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32) &
           (size - 1);
}

bool path_is(const _hash_entry& entry, const char* key) {
    // Pooled paths are equal only when they are the same text.
    const char* path = entry.info->path;
    return path && (path == key || strcmp(path, key) == 0);
}
}  // namespace

LiravaHash::LiravaHash()
    : d_table(nullptr),
      d_size(0),
      d_count(0),
      d_tails(nullptr),
      d_index(nullptr),
      d_index_size(0),
      d_blocks(nullptr),
      d_block_count(0),
      d_block_room(0),
      d_free_entries(0),
      d_block_used(ENTRIES_PER_BLOCK) {
    d_table = static_cast<uint32_t*>(calloc(PATH_HASH_BUCKETS + 1, sizeof(uint32_t)));
    d_tails = static_cast<uint32_t*>(calloc(PATH_HASH_BUCKETS, sizeof(uint32_t)));
    if (!d_table || !d_tails) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Hash table initialization failed!\n");
        return;
    }
    d_size = PATH_HASH_BUCKETS;
}

LiravaHash::~LiravaHash() {
    LIRAVA_LOG(library_domain, 4, "    freeing hash table...\n");
    for (uint32_t block = 0; block < d_block_count; block++) free(d_blocks[block]);
    free(d_blocks);
    free(d_index);
    free(d_tails);
    free(d_table);
}

unsigned long LiravaHash::hash_fun(const char* key) {
    return LiravaStringHash::hash_fun(key);
}

uint32_t LiravaHash::new_entry() {
    uint32_t number = d_free_entries;
    if (number) {
        d_free_entries = entry_at(number).next;
    } else {
        if (d_block_used == ENTRIES_PER_BLOCK) {
            // The last block's last entry must still have a number.
            if (d_block_count >= UINT32_MAX >> ENTRY_BLOCK_BITS) return 0;
            if (d_block_count == d_block_room) {
                uint32_t room = d_block_room ? d_block_room * 2 : 16;
                auto* blocks =
                    static_cast<_hash_entry**>(realloc(d_blocks, room * sizeof(_hash_entry*)));
                if (!blocks) return 0;
                d_blocks = blocks;
                d_block_room = room;
            }
            auto* block =
                static_cast<_hash_entry*>(malloc(ENTRIES_PER_BLOCK * sizeof(_hash_entry)));
            if (!block) return 0;
            d_blocks[d_block_count++] = block;
            d_block_used = 0;
        }
        number = ((d_block_count - 1) << ENTRY_BLOCK_BITS) + d_block_used + 1;
        d_block_used++;
    }
    entry_at(number) = _hash_entry{};
    return number;
}

void LiravaHash::free_entry(uint32_t number) {
    _hash_entry& entry = entry_at(number);
    entry.info = nullptr;
    entry.next = d_free_entries;
    d_free_entries = number;
}

unsigned long LiravaHash::find_slot(const char* key, uint32_t hash) const {
    unsigned long mask = d_index_size - 1;
    for (unsigned long slot = home_slot(hash, d_index_size);; slot = (slot + 1) & mask) {
        uint32_t number = d_index[slot];
        if (!number) return slot;
        const _hash_entry& entry = entry_at(number);
        if (entry.hash == hash && path_is(entry, key)) return slot;
    }
}

bool LiravaHash::index_entry(uint32_t number) {
    // At most half full, so probes stay short and one slot is always empty.
    if ((d_count + 1) * 2 > d_index_size) {
        unsigned long size = d_index_size ? d_index_size * 2 : PATH_INDEX_INITIAL_SLOTS;
        if (size > SIZE_MAX / sizeof(uint32_t)) return false;
        auto* index = static_cast<uint32_t*>(calloc(size, sizeof(uint32_t)));
        if (!index) return false;
        // Walking the old table in slot order from an empty slot keeps equal
        // keys in the order they were indexed: the first is found first.
        unsigned long start = 0;
        while (start < d_index_size && d_index[start]) start++;
        for (unsigned long n = 0; n < d_index_size; n++) {
            uint32_t old = d_index[(start + n) & (d_index_size - 1)];
            if (!old) continue;
            unsigned long slot = home_slot(entry_at(old).hash, size);
            while (index[slot]) slot = (slot + 1) & (size - 1);
            index[slot] = old;
        }
        free(d_index);
        d_index = index;
        d_index_size = size;
    }
    unsigned long slot = home_slot(entry_at(number).hash, d_index_size);
    while (d_index[slot]) slot = (slot + 1) & (d_index_size - 1);
    d_index[slot] = number;
    return true;
}

void LiravaHash::unindex_slot(unsigned long hole) {
    // Backward-shift deletion keeps every probe unbroken and equal keys in order.
    unsigned long mask = d_index_size - 1;
    d_index[hole] = 0;
    for (unsigned long slot = (hole + 1) & mask; d_index[slot]; slot = (slot + 1) & mask) {
        unsigned long home = home_slot(entry_at(d_index[slot]).hash, d_index_size);
        if (((slot - home) & mask) >= ((slot - hole) & mask)) {
            d_index[hole] = d_index[slot];
            d_index[slot] = 0;
            hole = slot;
        }
    }
}

int LiravaHash::set_hash(const char* key, _obj_info* info) {
    return key ? set_hash(key, info, static_cast<uint32_t>(hash_fun(key))) : set_hash(key, info, 0);
}

int LiravaHash::set_hash(const char* key, _obj_info* info, uint32_t hash) {
    if (!key) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Trying to add a NULL key.\n");
        return 0;
    }
    if (!info) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Trying to add a NULL node. Key = %s\n",
                   key);
        return 0;
    }
    if (d_size == 0) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Hash table not initialized. Key = %s\n",
                   key);
        return 0;
    }
    uint32_t number = new_entry();
    if (!number) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Failed to allocate memory. Key = %s\n",
                   key);
        return 0;
    }
    _hash_entry& entry = entry_at(number);
    entry.info = info;
    entry.hash = hash;
    if (!index_entry(number)) {
        free_entry(number);
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "set_hash: Failed to allocate memory. Key = %s\n",
                   key);
        return 0;
    }
    unsigned long bucket = hash & (d_size - 1);
    if (d_tails[bucket]) {
        entry_at(d_tails[bucket]).next = number;
    } else {
        d_table[bucket] = number;
    }
    d_tails[bucket] = number;
    d_count++;
    return 1;
}

_obj_info* LiravaHash::get_hash(const char* key) {
    return key ? get_hash(key, static_cast<uint32_t>(hash_fun(key))) : nullptr;
}

_obj_info* LiravaHash::get_hash(const char* key, uint32_t hash) {
    if (!key || d_size == 0 || d_count == 0) return nullptr;
    uint32_t number = d_index[find_slot(key, hash)];
    return number ? entry_at(number).info.get() : nullptr;
}

void LiravaHash::delete_hash(const char* key) {
    if (!key || d_size == 0) return;
    uint32_t hash = static_cast<uint32_t>(hash_fun(key));
    unsigned long slot = d_count ? find_slot(key, hash) : 0;
    uint32_t found = d_count ? d_index[slot] : 0;
    if (!found) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "delete_hash: Failed to find %s in table\n", key);
        return;
    }
    unindex_slot(slot);
    unsigned long bucket = hash & (d_size - 1);
    uint32_t previous = 0;
    for (uint32_t number = d_table[bucket]; number != found; number = entry_at(number).next)
        previous = number;
    if (previous) {
        entry_at(previous).next = entry_at(found).next;
    } else {
        d_table[bucket] = entry_at(found).next;
    }
    if (d_tails[bucket] == found) d_tails[bucket] = previous;
    free_entry(found);
    d_count--;
}

void LiravaHash::enumerate_hash(void (*fn)(_obj_info*, void*), void* user) {
    if (!fn) return;
    for (unsigned long bucket = 0; bucket < d_size; bucket++) {
        uint32_t number = d_table[bucket];
        while (number) {
            const _hash_entry& entry = entry_at(number);
            uint32_t next = entry.next;  // read first: fn may unlink its own entry
            fn(entry.info, user);
            number = next;
        }
    }
}
