#include "library/hash.h"

#include <cstdlib>
#include <cstring>

#include "app/debug.h"
#include "library/stringhash.h"

namespace {
constexpr unsigned long PATH_HASH_BUCKETS = 0x1000;
}

LiravaHash::LiravaHash() : d_table(nullptr), d_size(0), d_count(0) {
    d_table = static_cast<_hash_entry**>(calloc(PATH_HASH_BUCKETS + 1, sizeof(_hash_entry*)));
    if (!d_table) {
        dbg_printf("Hash table initialization failed!\n");
        return;
    }
    d_size = PATH_HASH_BUCKETS;
}

LiravaHash::~LiravaHash() {
    LIRAVA_LOG(4, "    freeing hash table...\n");
    for (unsigned long bucket = 0; bucket < d_size; bucket++) {
        _hash_entry* entry = d_table[bucket];
        while (entry) {
            _hash_entry* next = entry->next;
            free(entry);
            entry = next;
        }
    }
    free(d_table);
}

unsigned long LiravaHash::hash_fun(const char* key) {
    return LiravaStringHash::hash_fun(key);
}

int LiravaHash::set_hash(const char* key, _obj_info* info) {
    if (!key) {
        dbg_printf("set_hash: Trying to add a NULL key.\n");
        return 0;
    }
    if (!info) {
        dbg_printf("set_hash: Trying to add a NULL node. Key = %s\n", key);
        return 0;
    }
    if (d_size == 0) {
        dbg_printf("set_hash: Hash table not initialized. Key = %s\n", key);
        return 0;
    }
    _hash_entry* entry = static_cast<_hash_entry*>(calloc(1, sizeof(_hash_entry)));
    if (!entry) {
        dbg_printf("set_hash: Failed to allocate memory. Key = %s\n", key);
        return 0;
    }
    entry->info = info;
    _hash_entry** link = &d_table[hash_fun(key) & (d_size - 1)];
    while (*link) link = &(*link)->next;
    *link = entry;
    d_count++;
    return 1;
}

_obj_info* LiravaHash::get_hash(const char* key) {
    if (!key || d_size == 0) return nullptr;
    for (_hash_entry* entry = d_table[hash_fun(key) & (d_size - 1)]; entry; entry = entry->next) {
        if (entry->info->path && strcmp(entry->info->path, key) == 0) return entry->info;
    }
    return nullptr;
}

void LiravaHash::delete_hash(const char* key) {
    if (!key || d_size == 0) return;
    for (_hash_entry** link = &d_table[hash_fun(key) & (d_size - 1)]; *link;
         link = &(*link)->next) {
        _hash_entry* entry = *link;
        if (!entry->info->path || strcmp(entry->info->path, key) != 0) continue;
        *link = entry->next;
        free(entry);
        d_count--;
        return;
    }
    dbg_printf("delete_hash: Failed to find %s in table\n", key);
}

void LiravaHash::enumerate_hash(void (*fn)(_obj_info*, void*), void* user) {
    if (!fn) return;
    for (unsigned long bucket = 0; bucket < d_size; bucket++) {
        _hash_entry* entry = d_table[bucket];
        while (entry) {
            _hash_entry* next = entry->next;  // read first: fn may unlink its own entry
            fn(entry->info, user);
            entry = next;
        }
    }
}
