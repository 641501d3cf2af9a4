#pragma once
// Texts read from tags go into the string pool; records keep only the pooled
// copy, never a pointer into a file buffer.

#include "library/library_text.h"

// The pooled text of the first `len` bytes of `bytes`, or fewer when a NUL
// comes first; null (with the pool's message) when memory runs out.
inline char* pool_tag_text(const unsigned char* bytes, int len) {
    return pool_text(reinterpret_cast<const char*>(bytes), len);
}
