#pragma once
// A fixed-size ring of bytes between the audio player's decoding thread and
// the device callback. Not locked: the player's mutex guards it.

#include <cstddef>
#include <cstdint>
#include <vector>

class AudioRing {
  public:
    // Empties the ring and makes it hold `capacity` bytes (more than 0).
    void Allocate(size_t capacity);

    size_t Capacity() const { return d_bytes.size(); }
    size_t Filled() const { return d_filled; }
    size_t Free() const { return d_bytes.size() - d_filled; }

    // Appends up to `size` bytes of `data`; returns the count taken (short
    // when the ring fills).
    size_t Write(const uint8_t* data, size_t size);
    // Moves up to `size` bytes into `out`; returns the count moved (short
    // when the ring empties).
    size_t Read(uint8_t* out, size_t size);
    // Drops everything buffered.
    void Clear();

  private:
    std::vector<uint8_t> d_bytes;
    size_t d_start = 0;   // where the oldest byte is
    size_t d_filled = 0;  // bytes buffered from d_start on, wrapping
};
