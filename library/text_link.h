#pragma once
// A 32-bit link to a pooled text, used in place of a char* in the song
// records and tree nodes: half the size on a 64-bit machine, as on the box.
// It reads and assigns as a char*; a link to no text is 0, and zero-filled
// memory holds null links. Only texts of the string pool (pool_text, or a
// LiravaStringHash) can be linked: they live in the text region.

#include <cstddef>
#include <cstdint>

#include "library/text_arena.h"

class TextLink {
  public:
    TextLink() = default;
    // No text.
    TextLink(std::nullptr_t) {}
    // `text` must be null or pooled; aborts with a message for any other.
    TextLink& operator=(const char* text) {
        d_number = text_region().number_of(text);
        return *this;
    }
    char* get() const { return static_cast<char*>(text_region().object_at(d_number)); }
    operator char*() const { return get(); }

  private:
    uint32_t d_number = 0;
};
