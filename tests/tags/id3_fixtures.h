#pragma once
// Builders for tiny ID3 byte fixtures, and a test base that holds what the
// reader needs: a string pool and a record.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/song.h"
#include "tags/id3/id3_parse.h"
#include "tests/support/temp_dir.h"

// A frame header claiming `size` data bytes, whatever follows it.
inline std::string id3v2_frame_header(const std::string& id, uint32_t size) {
    std::string header = id;
    header += static_cast<char>(size >> 24);
    header += static_cast<char>(size >> 16);
    header += static_cast<char>(size >> 8);
    header += static_cast<char>(size);
    header += std::string(2, '\0');  // flags
    return header;
}

inline std::string id3v2_frame(const std::string& id, const std::string& data) {
    return id3v2_frame_header(id, static_cast<uint32_t>(data.size())) + data;
}

// A text frame in ISO-8859-1 (encoding byte 0).
inline std::string id3v2_text_frame(const std::string& id, const std::string& text) {
    return id3v2_frame(id, std::string(1, '\0') + text);
}

// A tag header claiming a frames area of `size` bytes (syncsafe), then `frames`.
inline std::string id3v2_tag_claiming(uint32_t size, const std::string& frames) {
    std::string tag = "ID3";
    tag += '\x03';  // version 2.3.0
    tag += '\0';
    tag += '\0';  // flags
    tag += static_cast<char>((size >> 21) & 0x7f);
    tag += static_cast<char>((size >> 14) & 0x7f);
    tag += static_cast<char>((size >> 7) & 0x7f);
    tag += static_cast<char>(size & 0x7f);
    return tag + frames;
}

inline std::string id3v2_tag(const std::string& frames) {
    return id3v2_tag_claiming(static_cast<uint32_t>(frames.size()), frames);
}

struct Id3v1Fields {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    unsigned char track = 0;
    unsigned char genre = 255;
};

// `text` cut or NUL-padded to exactly `size` bytes.
inline std::string fixed_field(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

// A 128-byte ID3v1.1 block.
inline std::string id3v1_block(const Id3v1Fields& fields) {
    std::string block = "TAG";
    block += fixed_field(fields.title, 30);
    block += fixed_field(fields.artist, 30);
    block += fixed_field(fields.album, 30);
    block += fixed_field(fields.year, 4);
    block += fixed_field("comment", 29);
    block += static_cast<char>(fields.track);
    block += static_cast<char>(fields.genre);
    return block;
}

// Bytes that are neither tag: stands for the audio between the tags.
inline std::string audio_bytes(size_t size) {
    return std::string(size, '\x55');
}

class Id3Test : public ::testing::Test {
  protected:
    // Parses `frames` from a heap buffer of exactly their size, so that a read
    // past the end is caught by the address sanitizer.
    int parse_frames(const std::string& frames) {
        std::vector<unsigned char> buffer(frames.begin(), frames.end());
        return LiravaID3::parse_v2_tag(buffer.data(), &info, buffer.size());
    }
    void parse_v1(const std::string& block) {
        std::vector<unsigned char> buffer(block.begin(), block.end());
        ASSERT_EQ(buffer.size(), 128u);
        LiravaID3::parse_v1_tag(buffer.data(), &info);
    }
    // Writes `bytes` to a file and reads its tags with the file-type reader.
    int read_file(const std::string& bytes) {
        path = dir.write_file("song.mp3", bytes);
        info.path = pool_text(path.c_str());
        return LiravaID3::find_id3(path.data(), &info);
    }

    ScopedTextPool pool;
    TempDir dir;
    std::string path = "song.mp3";
    _obj_info info{};
};

// A tag header of ID3v2.`major` with `flags`, claiming `size` bytes (syncsafe).
inline std::string id3v2_header(char major, unsigned char flags, uint32_t size) {
    std::string header = "ID3";
    header += major;
    header += '\0';
    header += static_cast<char>(flags);
    for (int shift : {21, 14, 7, 0}) header += static_cast<char>((size >> shift) & 0x7f);
    return header;
}

// An ID3v2.4 frame: syncsafe size, `format_flags` as its second flag byte.
inline std::string id3v24_frame(const std::string& id, const std::string& data,
                                unsigned char format_flags = 0) {
    std::string frame = id;
    const auto size = static_cast<uint32_t>(data.size());
    for (int shift : {21, 14, 7, 0}) frame += static_cast<char>((size >> shift) & 0x7f);
    frame += '\0';
    frame += static_cast<char>(format_flags);
    return frame + data;
}

// An ID3v2.2 frame: 3-letter id, 3-byte size, no flags.
inline std::string id3v22_frame(const std::string& id, const std::string& data) {
    const auto size = static_cast<uint32_t>(data.size());
    std::string frame = id;
    for (int shift : {16, 8, 0}) frame += static_cast<char>((size >> shift) & 0xff);
    return frame + data;
}

// `bytes` unsynchronised: a zero byte after every 0xFF.
inline std::string unsynchronised(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        out += c;
        if (static_cast<unsigned char>(c) == 0xff) out += '\0';
    }
    return out;
}
