#pragma once
// Builders for tiny APE tag, Musepack and WavPack byte fixtures, and a test
// base that reads a file held in memory through the tag processor.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"
#include "tests/support/byte_strings.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/picture_files.h"

// One item: value length, flags, the key and its zero byte, the value.
inline std::string ape_item(const std::string& key, const std::string& value) {
    return le32(static_cast<uint32_t>(value.size())) + le32(0) + key + '\0' + value;
}

// A footer claiming `tag_size` bytes (items and footer) and `count` items.
inline std::string ape_footer(uint32_t tag_size, uint32_t count, uint32_t version = 2000) {
    return "APETAGEX" + le32(version) + le32(tag_size) + le32(count) + le32(0) +
           std::string(8, '\0');
}

// The items followed by a footer that describes them.
inline std::string ape_tag(const std::vector<std::string>& items) {
    std::string bytes;
    for (const std::string& item : items) bytes += item;
    return bytes + ape_footer(static_cast<uint32_t>(bytes.size() + 32),
                              static_cast<uint32_t>(items.size()));
}

// An ID3v1 tag with only a title.
inline std::string id3v1_tag(const std::string& title) {
    std::string tag = "TAG" + title;
    tag.resize(128, '\0');
    tag[127] = static_cast<char>(255);  // no genre
    return tag;
}

// A Musepack stream version 7 header: `frames`, the rate index (bits 16-17
// of the flags word) and the samples of the last frame (bits 20-30).
inline std::string mpc_sv7_header(uint32_t frames, uint32_t rate_index, uint32_t last_samples) {
    return "MP+\x07" + le32(frames) + le32(rate_index << 16) + std::string(8, '\0') +
           le32(last_samples << 20);
}

// A Musepack header of an older stream `version` with its frame word.
inline std::string mpc_old_header(unsigned char version, uint32_t frame_word) {
    return "MP+" + std::string(1, static_cast<char>(version)) + le32(frame_word);
}

// A WavPack block header (stream version 0x407) at the given rate index.
inline std::string wavpack_header(uint32_t total_samples, uint32_t rate_index,
                                  uint32_t block_samples = 4096) {
    return "wvpk" + le32(1000) + le16(0x407) + std::string(2, '\0') + le32(total_samples) +
           le32(0) + le32(block_samples) + le32(rate_index << 23) + le32(0);
}

// Reads `file` from memory; each test starts without picture files.
class ApeTest : public ::testing::Test {
  protected:
    void SetUp() override { remove_picture_files(); }

    // SetInputStream's result for `bytes` with `extension` (null: none).
    int read(const std::string& bytes, const char* extension = "wv") {
        d_bytes = bytes;
        stream.AttachMemory(d_bytes.data(), d_bytes.size());
        return extension ? tags.SetInputStream(&stream, extension) : tags.SetInputStream(&stream);
    }

    TempDir tmp;
    CascadeMemoryStream stream;
    TagProcessor tags;

  private:
    std::string d_bytes;
};
