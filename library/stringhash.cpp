#include "library/stringhash.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "diag/log.h"

namespace {

constexpr unsigned long STRING_POOL_INITIAL_SLOTS = 0x4000;
// The table doubles before it is more than three quarters full.
constexpr unsigned long STRING_POOL_LOAD_NUMERATOR = 3;
constexpr unsigned long STRING_POOL_LOAD_DENOMINATOR = 4;
// alloc_strings fetches ahead for this many texts at a time.
constexpr size_t STRING_POOL_BATCH = 64;

// The first slot to probe: the hash's bits mixed (Fibonacci hashing).
unsigned long home_slot(uint32_t hash, unsigned long size) {
    return static_cast<unsigned long>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32) &
           (size - 1);
}

// The hash the table is placed by, over `length` bytes of `text`: eight
// bytes a step, as nothing outside the pool sees it.
uint32_t pool_hash(const char* text, size_t length) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 29;
    };
    size_t at = 0;
    for (; length - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
        uint64_t word;
        memcpy(&word, text + at, sizeof(word));
        mix(word);
    }
    if (at < length) {
        uint64_t word = 0;
        memcpy(&word, text + at, length - at);
        mix(word);
    }
    return static_cast<uint32_t>(hash >> 32) ^ static_cast<uint32_t>(hash);
}

}  // namespace

LiravaStringHash::LiravaStringHash() : d_slots(nullptr), d_size(0), d_count(0) {
    CascadeLock guard(d_lock);
    d_slots = static_cast<uint32_t*>(calloc(STRING_POOL_INITIAL_SLOTS, sizeof(uint32_t)));
    if (!d_slots) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Hash table initialization failed!\n");
        return;
    }
    d_size = STRING_POOL_INITIAL_SLOTS;
}

LiravaStringHash::~LiravaStringHash() {
    LIRAVA_LOG(library_domain, 5, "String table: Freeing string table entries\n");
    LIRAVA_LOG(library_domain, 5, "String table: Freeing string table\n");
    CascadeLock guard(d_lock);
    free(d_slots);  // the texts go with the arena
}

unsigned long LiravaStringHash::hash_fun(const char* text) {
    return hash_more(0, text);
}

uint32_t LiravaStringHash::hash_more(uint32_t hash, const char* text) {
    // Four bytes a step: h * 65599^4 plus each byte times its power, whose
    // products do not wait for one another as the step-by-step chain does.
    constexpr uint32_t P1 = 65599u, P2 = P1 * P1, P3 = P2 * P1, P4 = P3 * P1;
    auto byte = [](char c) {
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    };
    size_t length = strlen(text);
    size_t at = 0;
    for (; length - at >= 4; at += 4)
        hash = hash * P4 + byte(text[at]) * P3 + byte(text[at + 1]) * P2 + byte(text[at + 2]) * P1 +
               byte(text[at + 3]);
    for (; at < length; at++) hash = hash_step(hash, text[at]);
    return hash;
}

char* LiravaStringHash::alloc_string(const char* text) {
    PoolRequest request{text, SIZE_MAX, nullptr};
    alloc_strings(&request, 1);
    return request.pooled;
}

char* LiravaStringHash::alloc_string(const char* text, int len) {
    if (text && len < 0) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "alloc_string: Invalid length %d\n", len);
        return nullptr;
    }
    // The field may have no NUL at all: never read beyond `len` bytes of it.
    PoolRequest request{text, static_cast<size_t>(len), nullptr};
    alloc_strings(&request, 1);
    return request.pooled;
}

unsigned long LiravaStringHash::find_slot(const char* text, size_t length, uint32_t hash) const {
    unsigned long mask = d_size - 1;
    for (unsigned long slot = home_slot(hash, d_size);; slot = (slot + 1) & mask) {
        if (!d_slots[slot]) return slot;
        // strncmp stops at the pooled text's NUL, so nothing past a shorter
        // text is read; the first byte settles most mismatches without a call.
        const char* pooled = text_of(d_slots[slot]);
        if ((length == 0 || pooled[0] == text[0]) && strncmp(pooled, text, length) == 0 &&
            !pooled[length])
            return slot;
    }
}

char* LiravaStringHash::pool_locked(const char* text, size_t length, uint32_t hash) {
    if (d_size == 0) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "alloc_string: String table not initialized.\n");
        return nullptr;
    }
    unsigned long slot = find_slot(text, length, hash);
    if (d_slots[slot]) return text_of(d_slots[slot]);

    if (over_load(d_count + 1, d_size)) {
        // A table that cannot grow still works while it has room, only slower.
        if (d_size <= SIZE_MAX / 2 / sizeof(uint32_t) && resize(d_size * 2)) {
            slot = find_slot(text, length, hash);
        } else if (d_count + 1 >= d_size) {
            LIRAVA_LOG(library_domain, LOG_ALWAYS, "alloc_string: Failed to allocate memory.\n");
            return nullptr;
        }
    }
    uint32_t handle = 0;
    auto* pooled = static_cast<char*>(d_arena.allocate(length + 1, &handle));
    if (!pooled) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS,
                   "alloc_string: Failed to allocate memory for string.\n");
        return nullptr;
    }
    memcpy(pooled, text, length);
    pooled[length] = '\0';
    d_slots[slot] = handle;
    d_count++;
    return pooled;
}

void LiravaStringHash::alloc_strings(PoolRequest* requests, size_t count) {
    for (size_t first = 0; first < count; first += STRING_POOL_BATCH) {
        size_t batch = std::min(STRING_POOL_BATCH, count - first);
        PoolRequest* request = requests + first;
        size_t lengths[STRING_POOL_BATCH];
        uint32_t hashes[STRING_POOL_BATCH];
        for (size_t i = 0; i < batch; i++) {
            request[i].pooled = nullptr;
            lengths[i] = request[i].text ? strnlen(request[i].text, request[i].length) : 0;
            hashes[i] = pool_hash(request[i].text, lengths[i]);
        }
        CascadeLock guard(d_lock);
        if (d_size) {
            for (size_t i = 0; i < batch; i++)
                __builtin_prefetch(&d_slots[home_slot(hashes[i], d_size)]);
            for (size_t i = 0; i < batch; i++) {
                if (uint32_t handle = d_slots[home_slot(hashes[i], d_size)])
                    __builtin_prefetch(text_of(handle));
            }
        }
        for (size_t i = 0; i < batch; i++) {
            if (!request[i].text) {
                LIRAVA_LOG(library_domain, LOG_ALWAYS,
                           "alloc_string: Trying to add a NULL string.\n");
                continue;
            }
            request[i].pooled = pool_locked(request[i].text, lengths[i], hashes[i]);
        }
    }
}

bool LiravaStringHash::over_load(unsigned long texts, unsigned long size) {
    return texts * STRING_POOL_LOAD_DENOMINATOR > size * STRING_POOL_LOAD_NUMERATOR;
}

void LiravaStringHash::reserve(unsigned long count) {
    CascadeLock guard(d_lock);
    if (d_size == 0 || !over_load(d_count + count, d_size)) return;
    unsigned long size = d_size;
    while (over_load(d_count + count, size)) {
        if (size > SIZE_MAX / 2 / sizeof(uint32_t)) return;
        size *= 2;
    }
    resize(size);
}

bool LiravaStringHash::resize(unsigned long size) {
    auto* slots = static_cast<uint32_t*>(calloc(size, sizeof(uint32_t)));
    if (!slots) return false;
    // Texts keep no hash beside them: each is hashed again here, which costs
    // less than four bytes for every text would. The texts lie anywhere, so
    // each is asked for a few slots ahead of its turn.
    constexpr unsigned long AHEAD = 8;
    for (unsigned long old = 0; old < d_size; old++) {
        if (old + AHEAD < d_size && d_slots[old + AHEAD])
            __builtin_prefetch(text_of(d_slots[old + AHEAD]));
        uint32_t handle = d_slots[old];
        if (!handle) continue;
        const char* text = text_of(handle);
        unsigned long slot = home_slot(pool_hash(text, strlen(text)), size);
        while (slots[slot]) slot = (slot + 1) & (size - 1);
        slots[slot] = handle;
    }
    free(d_slots);
    d_slots = slots;
    d_size = size;
    return true;
}

void LiravaStringHash::delete_hash(const char* text) {
    if (!text) return;
    size_t length = strlen(text);
    uint32_t hash = pool_hash(text, length);
    CascadeLock guard(d_lock);
    if (d_size == 0) return;
    unsigned long hole = find_slot(text, length, hash);
    if (!d_slots[hole]) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "delete_hash: Failed to find %s in table\n", text);
        return;
    }
    // Backward-shift deletion: every text behind the hole that may move into
    // it does, so probes never stop early at an emptied slot.
    unsigned long mask = d_size - 1;
    d_slots[hole] = 0;
    for (unsigned long slot = (hole + 1) & mask; d_slots[slot]; slot = (slot + 1) & mask) {
        const char* moved = text_of(d_slots[slot]);
        unsigned long home = home_slot(pool_hash(moved, strlen(moved)), d_size);
        // Moves when its home is not cyclically within (hole, slot].
        if (((slot - home) & mask) >= ((slot - hole) & mask)) {
            d_slots[hole] = d_slots[slot];
            d_slots[slot] = 0;
            hole = slot;
        }
    }
    d_count--;
}

unsigned long LiravaStringHash::get_count() {
    CascadeLock guard(d_lock);
    return d_count;
}
