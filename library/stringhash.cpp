#include "library/stringhash.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/debug.h"

namespace {
constexpr unsigned long STRING_POOL_BUCKETS = 0x4000;
}

LiravaStringHash::LiravaStringHash() : d_table(nullptr), d_size(0), d_count(0) {
    // One slot more than the buckets, as the table has always had; it stays unused.
    d_table = static_cast<_string_entry**>(calloc(STRING_POOL_BUCKETS + 1, sizeof(_string_entry*)));
    if (!d_table) {
        dbg_printf("Hash table initialization failed!\n");
        return;
    }
    d_size = STRING_POOL_BUCKETS;
}

LiravaStringHash::~LiravaStringHash() {
    LIRAVA_LOG(5, "String table: Freeing string table entries\n");
    for (unsigned long bucket = 0; bucket < d_size; bucket++) {
        _string_entry* entry = d_table[bucket];
        while (entry) {
            _string_entry* next = entry->next;
            free(entry->text);
            free(entry);
            entry = next;
        }
    }
    LIRAVA_LOG(5, "String table: Freeing string table\n");
    free(d_table);
}

unsigned long LiravaStringHash::hash_fun(const char* text) {
    uint32_t h = 0;
    for (const char* c = text; *c; c++) {
        // Bytes 0x80-0xff count as negative, as on the box, so the buckets
        // (and the order in which tables are walked) match across machines.
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c))) + h * 65599u;
    }
    return h;
}

char* LiravaStringHash::alloc_string(const char* text) {
    if (!text) {
        dbg_printf("alloc_string: Trying to add a NULL string.\n");
        return nullptr;
    }
    CascadeLock guard(d_lock);
    return pool_locked(text);
}

char* LiravaStringHash::alloc_string(const char* text, int len) {
    if (!text) {
        dbg_printf("alloc_string: Trying to add a NULL string.\n");
        return nullptr;
    }
    if (len < 0) {
        dbg_printf("alloc_string: Invalid length %d\n", len);
        return nullptr;
    }
    // The field may have no NUL at all: never read beyond `len` bytes of it.
    size_t used = strnlen(text, static_cast<size_t>(len));
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(len) + 1));
    if (!copy) {
        dbg_printf(
            "alloc_string: Failed to allocate memory for string copy. size = %d, sting = "
            "\"%.*s\"\n",
            len + 1, static_cast<int>(used), text);
        return nullptr;
    }
    memcpy(copy, text, used);
    copy[used] = '\0';
    char* pooled = alloc_string(copy);
    free(copy);
    return pooled;
}

char* LiravaStringHash::pool_locked(const char* text) {
    if (d_size == 0) {
        dbg_printf("alloc_string: String table not initialized.\n");
        return nullptr;
    }
    _string_entry** link = &d_table[hash_fun(text) & (d_size - 1)];
    for (; *link; link = &(*link)->next) {
        if (strcmp((*link)->text, text) == 0) return (*link)->text;
    }
    _string_entry* entry = static_cast<_string_entry*>(calloc(1, sizeof(_string_entry)));
    if (!entry) {
        dbg_printf("alloc_string: Failed to allocate memory.\n");
        return nullptr;
    }
    entry->text = strdup(text);
    if (!entry->text) {
        dbg_printf("alloc_string: Failed to allocate memory for string.\n");
        free(entry);
        return nullptr;
    }
    *link = entry;  // new texts go to the end of their chain
    d_count++;
    return entry->text;
}

void LiravaStringHash::delete_hash(const char* text) {
    if (!text) return;
    CascadeLock guard(d_lock);
    if (d_size == 0) return;
    for (_string_entry** link = &d_table[hash_fun(text) & (d_size - 1)]; *link;
         link = &(*link)->next) {
        _string_entry* entry = *link;
        if (strcmp(entry->text, text) != 0) continue;
        *link = entry->next;
        free(entry->text);
        free(entry);
        d_count--;
        return;
    }
    dbg_printf("delete_hash: Failed to find %s in table\n", text);
}

unsigned long LiravaStringHash::get_count() {
    CascadeLock guard(d_lock);
    return d_count;
}
