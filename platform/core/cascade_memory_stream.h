#pragma once
// A stream over bytes in memory that the caller keeps alive while attached.

#include "platform/core/cascade_stream.h"

class CascadeMemoryStream : public CascadeStream {
  public:
    // Reads from `data` (not copied). False for null data with a non-zero length.
    bool AttachMemory(const void* data, uint64_t length);

    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override { return d_position; }
    uint64_t GetLength() const override { return d_length; }

  private:
    const unsigned char* d_data = nullptr;
    uint64_t d_length = 0;
    uint64_t d_position = 0;
};
