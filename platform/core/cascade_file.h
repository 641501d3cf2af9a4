#pragma once
// A file by name, and a read-only stream over one.

#include <cstdio>
#include <memory>

#include "platform/core/cascade_stream.h"
#include "platform/core/cascade_string.h"

class CascadeFile {
  public:
    CascadeFile() = default;
    explicit CascadeFile(const char* name) : d_name(name) {}

    void SetName(const char* name) { d_name = CascadeString(name); }
    const CascadeString& GetName() const { return d_name; }
    bool Exists() const;
    // Removes the file; false when it could not be removed.
    bool Delete();

  private:
    CascadeString d_name;
};

// Reads go through a buffer of its own, filled with one positioned read, so
// that a tag reader's many small reads and seeks over the head or the tail of
// a file cost one system call for each end, not one per seek.
class CascadeFileStream : public CascadeStream {
  public:
    CascadeFileStream() = default;
    CascadeFileStream(const CascadeFileStream&) = delete;
    CascadeFileStream& operator=(const CascadeFileStream&) = delete;
    ~CascadeFileStream() override { Close(); }

    // Opens the file for reading without ever waiting on the open (see
    // open_regular_file); false when it cannot be opened or is no regular
    // file, a FIFO for instance (every later read then returns 0).
    bool Open(const CascadeFile& file);
    bool Open(const char* path);
    bool IsOpen() const { return d_fd >= 0; }
    void Close();

    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override { return d_length; }

  private:
    // Fills the buffer with bytes around `position`; false at the end of the
    // file or on a read error.
    bool fill(uint64_t position);
    // Reads straight into `buffer` from d_position; the bytes read.
    size_t read_direct(unsigned char* buffer, size_t size);

    int d_fd = -1;  // read with pread only, so it has no position of its own
    uint64_t d_length = 0;
    uint64_t d_position = 0;
    std::unique_ptr<unsigned char[]> d_buffer;  // made on the first read
    uint64_t d_buffer_start = 0;                // file offset of d_buffer[0]
    size_t d_buffer_bytes = 0;                  // valid bytes in d_buffer
};
