#pragma once
// A first-in, first-out queue of bytes in one circular block: the HTTP
// stream's received data, the audio player's decoded samples. No locking: its
// owner guards it.

#include <cstddef>
#include <vector>

class ByteRing {
  public:
    // Empties the ring and gives it room for `capacity` bytes.
    void Reserve(size_t capacity);

    size_t capacity() const { return d_block.size(); }
    size_t size() const { return d_count; }
    size_t free() const { return d_block.size() - d_count; }
    bool empty() const { return d_count == 0; }

    // Appends all `count` bytes, enlarging the block when they do not fit.
    void Write(const void* data, size_t count);
    // Appends as many of `count` bytes as there is room for, never enlarging
    // the block; returns how many.
    size_t WriteSome(const void* data, size_t count);
    // Moves up to `count` of the oldest bytes into `buffer`; returns how many.
    size_t Read(void* buffer, size_t count);
    // Removes up to `count` of the oldest bytes; returns how many.
    size_t Drop(size_t count);
    // Removes every byte; the room stays.
    void Clear();
    // Removes every byte and gives the block back.
    void Release();

  private:
    std::vector<unsigned char> d_block;
    size_t d_head = 0;  // index of the oldest byte
    size_t d_count = 0;
};
