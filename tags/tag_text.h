#pragma once
// Texts read from tags go into the application's string pool; records keep
// only the pooled copy, never a pointer into a file buffer.

#include "app/lirava.h"

// The pooled text of the first `len` bytes of `bytes`, or fewer when a NUL
// comes first; null (with the pool's message) when memory runs out. Needs the
// application object.
inline char* pool_tag_text(const unsigned char* bytes, int len) {
    return lirava_app()->d_strings.alloc_string(reinterpret_cast<const char*>(bytes), len);
}
