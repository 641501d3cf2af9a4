#pragma once
// A readable, seekable byte source. Files, memory and (later) HTTP share it,
// so parsers take a stream and run the same from any of them.

#include <cstddef>
#include <cstdint>

class CascadeStream {
  public:
    virtual ~CascadeStream() = default;

    // Reads up to `size` bytes into `buffer`; returns the count read, which is
    // short at the end of the data and 0 on error or at the end.
    virtual size_t Read(void* buffer, size_t size) = 0;
    // Moves to absolute `position`; false (position unchanged) when it lies
    // outside 0..GetLength() or the stream cannot seek.
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetPosition() const = 0;
    // Total length in bytes; 0 when unknown.
    virtual uint64_t GetLength() const = 0;
    // Makes a Read that waits for data (a network stream) return at once,
    // and every later one too. Any thread may call it; streams whose reads
    // never wait ignore it.
    virtual void Interrupt() {}
};
