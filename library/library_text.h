#pragma once
// Texts as the library uses them: pooled in the one string pool, and
// printable in log lines even when absent.

#include "library/stringhash.h"

// Makes `pool` the pool that pool_text uses (null: none). The application
// installs its own for its lifetime; tests and tools install one of theirs.
void install_text_pool(LiravaStringHash* pool);

// The pooled copy of `text` from the installed pool; null (with a message)
// when `text` is null, no pool is installed or memory runs out.
char* pool_text(const char* text);
// Pools the first `len` bytes of `text`, or fewer when a NUL comes first.
char* pool_text(const char* text, int len);

// Pools each request's text as pool_text(text, length) would, as one batch
// (LiravaStringHash::alloc_strings); with no pool installed every result is
// null, with a message.
void pool_texts(PoolRequest* requests, size_t count);
// Makes the installed pool ready for `count` more texts (LiravaStringHash::reserve).
void reserve_pooled_texts(unsigned long count);

// Installs a pool of its own for as long as it lives, then puts back the
// one installed before. For tests, fuzzers and tools that run without the
// application.
class ScopedTextPool {
  public:
    ScopedTextPool();
    ~ScopedTextPool();
    ScopedTextPool(const ScopedTextPool&) = delete;
    ScopedTextPool& operator=(const ScopedTextPool&) = delete;
    LiravaStringHash& pool() { return d_pool; }

  private:
    LiravaStringHash d_pool;
    LiravaStringHash* d_previous;
};

// What a node or a joined title shows for a missing text.
constexpr const char* MISSING_TEXT = "[N/A]";

// `text`, or "(null)" for a missing one, for log lines.
inline const char* printable(const char* text) {
    return text ? text : "(null)";
}
