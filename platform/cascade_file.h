#pragma once
// A file by name, and a read-only stream over one.

#include <cstdio>

#include "platform/cascade_stream.h"
#include "platform/cascade_string.h"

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
    bool IsOpen() const { return d_file != nullptr; }
    void Close();

    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override { return d_length; }

  private:
    FILE* d_file = nullptr;
    uint64_t d_length = 0;
};
