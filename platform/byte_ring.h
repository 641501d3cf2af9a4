#pragma once
// A first-in, first-out queue of bytes in one circular block. No locking: its
// owner guards it.

#include <cstddef>
#include <vector>

class ByteRing {
  public:
    size_t size() const { return d_count; }
    bool empty() const { return d_count == 0; }

    // Appends `count` bytes, enlarging the block when they do not fit.
    void Write(const void* data, size_t count);
    // Moves up to `count` of the oldest bytes into `buffer`; returns how many.
    size_t Read(void* buffer, size_t count);
    // Removes up to `count` of the oldest bytes; returns how many.
    size_t Drop(size_t count);
    // Removes every byte and gives the block back.
    void Clear();

  private:
    std::vector<unsigned char> d_block;
    size_t d_head = 0;  // index of the oldest byte
    size_t d_count = 0;
};
