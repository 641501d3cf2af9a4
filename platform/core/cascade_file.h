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

// Reads go through two buffers of its own, each filled with one positioned
// read: one for the last bytes of the file and one for anywhere else, so that
// a tag reader's many small reads and seeks over the head and the tail of a
// file cost one system call for each end, not one per seek, even when the
// reader goes back and forth between the two (an ID3v1 check at the end, then
// the chunks from the start).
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
    // Bytes of the file held in memory.
    struct Window {
        std::unique_ptr<unsigned char[]> bytes;  // made on the first fill
        uint64_t start = 0;                      // file offset of bytes[0]
        size_t count = 0;                        // valid bytes

        bool holds(uint64_t position) const {
            return position >= start && position - start < count;
        }
    };

    // The window holding `position`, filled with bytes around it when none
    // does; null at the end of the file, on a read error or without memory.
    Window* window_at(uint64_t position);
    // Reads straight into `buffer` from d_position; the bytes read.
    size_t read_direct(unsigned char* buffer, size_t size);

    int d_fd = -1;  // read with pread only, so it has no position of its own
    uint64_t d_length = 0;
    uint64_t d_position = 0;
    Window d_tail;  // the file's last bytes, ending at its end
    Window d_rest;  // anywhere else (the whole of a file smaller than a window)
};
