#pragma once
// Builders for the tag processor's fixtures: ID3v1 blocks with full control
// over every byte, and a memory stream that owns its bytes.

#include <string>
#include <utility>

#include "platform/core/cascade_memory_stream.h"

// `text` cut or NUL-padded to exactly `size` bytes.
inline std::string padded(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

// The 30 comment bytes of a version 1.1 tag: 28 of text, a zero, the track.
inline std::string v11_comment(const std::string& text, unsigned char track) {
    return padded(text, 28) + '\0' + static_cast<char>(track);
}

struct V1Fields {
    std::string title = "Title";
    std::string artist = "Artist";
    std::string album = "Album";
    std::string year = "1999";
    std::string comment = v11_comment("comment", 7);  // padded to 30 bytes
    unsigned char genre = 17;
};

// A 128-byte ID3v1 block.
inline std::string v1_block(const V1Fields& fields) {
    return "TAG" + padded(fields.title, 30) + padded(fields.artist, 30) + padded(fields.album, 30) +
           padded(fields.year, 4) + padded(fields.comment, 30) + static_cast<char>(fields.genre);
}

// `size` bytes of audio stand-in (no format's signature), ending in `tail`.
inline std::string file_ending_in(const std::string& tail, size_t size) {
    return std::string(size - tail.size(), '\0') + tail;
}

// A memory stream over bytes of its own.
class BytesStream {
  public:
    explicit BytesStream(std::string bytes) : d_bytes(std::move(bytes)) {
        d_stream.AttachMemory(d_bytes.data(), d_bytes.size());
    }
    BytesStream(const BytesStream&) = delete;
    BytesStream& operator=(const BytesStream&) = delete;
    CascadeMemoryStream* get() { return &d_stream; }

  private:
    std::string d_bytes;
    CascadeMemoryStream d_stream;
};
