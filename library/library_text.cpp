#include "library/library_text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"

namespace {
constexpr const char* TITLE_SEPARATOR = " / ";

std::atomic<LiravaStringHash*> installed_pool{nullptr};

// The installed pool; null with a message naming `text` when there is none.
LiravaStringHash* current_pool(const char* text) {
    LiravaStringHash* pool = installed_pool.load(std::memory_order_acquire);
    if (!pool)
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "pool_text: No string pool, cannot pool \"%s\"\n",
                   printable(text));
    return pool;
}
}  // namespace

void install_text_pool(LiravaStringHash* pool) {
    installed_pool.store(pool, std::memory_order_release);
}

char* pool_text(const char* text) {
    LiravaStringHash* pool = current_pool(text);
    return pool ? pool->alloc_string(text) : nullptr;
}

char* pool_text(const char* text, int len) {
    LiravaStringHash* pool = current_pool(text);
    return pool ? pool->alloc_string(text, len) : nullptr;
}

ScopedTextPool::ScopedTextPool() : d_previous(installed_pool.load(std::memory_order_acquire)) {
    install_text_pool(&d_pool);
}

ScopedTextPool::~ScopedTextPool() {
    install_text_pool(d_previous);
}

char* join_titles(const char* first, const char* second) {
    if (!first) first = MISSING_TEXT;
    if (!second) second = MISSING_TEXT;
    size_t first_length = strlen(first);
    size_t separator_length = strlen(TITLE_SEPARATOR);
    size_t second_length = strlen(second);
    char* joined = static_cast<char*>(malloc(first_length + separator_length + second_length + 1));
    if (!joined) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "join_titles: Failed to allocate memory\n");
        return nullptr;
    }
    memcpy(joined, first, first_length);
    memcpy(joined + first_length, TITLE_SEPARATOR, separator_length);
    memcpy(joined + first_length + separator_length, second, second_length + 1);
    return joined;
}
