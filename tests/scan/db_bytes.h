#pragma once
// Song database files built and taken apart byte by byte, independently of
// the program's own reader and writer, so the tests check the format itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/byte_strings.h"

namespace db_bytes {

constexpr uint32_t VERSION = 0x306;
constexpr uint32_t VERSION_OLD = 0x00332E30;

inline uint32_t read_le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

inline uint16_t read_le16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                 (static_cast<unsigned char>(bytes.at(at + 1)) << 8));
}

// The sum of the bytes taken as signed values.
inline uint32_t checksum(const std::string& block) {
    int32_t sum = 0;
    for (char c : block) sum += static_cast<signed char>(c);
    return static_cast<uint32_t>(sum);
}

inline std::string header(uint32_t version, uint32_t count) {
    return le32(version) + le32(count);
}

// The seven texts in file order: artist, album, title, genre, year, path,
// playlist (or cover-art name); nullopt = absent.
using Texts = std::array<std::optional<std::string>, 7>;

// One record: fixed part and data block, with its correct checksum.
inline std::string record(uint32_t flags, uint32_t track, uint32_t duration, const Texts& texts) {
    std::string lengths, block;
    for (const auto& text : texts) {
        lengths += le16(text ? static_cast<uint16_t>(text->size() + 1) : 0);
        if (text) block += *text + std::string(1, '\0');
    }
    block += std::string(2, '\0');
    return le32(flags) + le32(track) + le32(duration) + lengths + le16(0) + le32(checksum(block)) +
           block;
}

struct Record {
    uint32_t flags = 0, track = 0, duration = 0, checksum = 0;
    std::array<uint16_t, 7> lengths{};
    std::string block;
    Texts texts;
};

struct File {
    uint32_t version = 0, count = 0;
    std::vector<Record> records;
    bool well_formed = false;  // every byte belongs to the header or a whole record
};

// Takes a file apart; stops at the first record that does not fit.
inline File parse(const std::string& bytes) {
    File file;
    if (bytes.size() < 8) return file;
    file.version = read_le32(bytes, 0);
    file.count = read_le32(bytes, 4);
    size_t at = 8;
    while (at + 32 <= bytes.size()) {
        Record r;
        r.flags = read_le32(bytes, at);
        r.track = read_le32(bytes, at + 4);
        r.duration = read_le32(bytes, at + 8);
        size_t size = 2;
        for (int i = 0; i < 7; ++i) size += r.lengths[i] = read_le16(bytes, at + 12 + 2 * i);
        r.checksum = read_le32(bytes, at + 28);
        if (at + 32 + size > bytes.size()) return file;
        r.block = bytes.substr(at + 32, size);
        size_t pos = 0;
        for (int i = 0; i < 7; ++i) {
            if (r.lengths[i] == 0) continue;
            r.texts[i] = r.block.substr(pos, r.lengths[i] - 1);
            pos += r.lengths[i];
        }
        file.records.push_back(r);
        at += 32 + size;
    }
    file.well_formed = at == bytes.size();
    return file;
}

}  // namespace db_bytes
