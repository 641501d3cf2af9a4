#pragma once
// A part of another stream seen as a stream of its own, so that a reader given
// a chunk of a container (an ID3 tag inside RIFF or AIFF) cannot read past the
// chunk whatever sizes the chunk itself claims.

#include "platform/core/cascade_stream.h"

class StreamWindow : public CascadeStream {
  public:
    // Shows `length` bytes of `outer` (not owned) from `offset`, cut to what
    // `outer` holds. Reads move `outer`.
    StreamWindow(CascadeStream* outer, uint64_t offset, uint64_t length);

    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override { return d_position; }
    uint64_t GetLength() const override { return d_length; }

  private:
    CascadeStream* d_outer;
    uint64_t d_offset;
    uint64_t d_length;
    uint64_t d_position = 0;
};
