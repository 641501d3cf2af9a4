#pragma once
// Builders for tiny Vorbis comment fixtures (a comment body, native FLAC
// metadata blocks, the first two Ogg pages) and a test base that reads bytes
// through the tag processor from memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"
#include "tests/support/byte_strings.h"

// A comment body that claims `count` fields, followed by `fields` (each with
// its true length).
inline std::string vorbis_body_claiming(uint32_t count, const std::vector<std::string>& fields,
                                        const std::string& vendor = "test vendor") {
    std::string body = le32(static_cast<uint32_t>(vendor.size())) + vendor + le32(count);
    for (const std::string& field : fields)
        body += le32(static_cast<uint32_t>(field.size())) + field;
    return body;
}

inline std::string vorbis_body(const std::vector<std::string>& fields) {
    return vorbis_body_claiming(static_cast<uint32_t>(fields.size()), fields);
}

// A metadata block: header byte (last flag and type), 24-bit length, body.
inline std::string flac_block(unsigned char header, const std::string& body) {
    uint32_t size = static_cast<uint32_t>(body.size());
    std::string block(1, static_cast<char>(header));
    block += static_cast<char>(size >> 16);
    block += static_cast<char>(size >> 8);
    block += static_cast<char>(size);
    return block + body;
}

// A STREAMINFO body: 20-bit sample rate, 2 channels, 16 bits a sample,
// 36-bit total samples; block sizes and MD5 filled with other bits.
inline std::string flac_streaminfo(uint32_t sample_rate, uint64_t total_samples) {
    std::string body(34, '\x5a');
    const unsigned channels_less_one = 1, bits_less_one = 15;
    body[10] = static_cast<char>(sample_rate >> 12);
    body[11] = static_cast<char>(sample_rate >> 4);
    body[12] = static_cast<char>(((sample_rate & 0x0F) << 4) | (channels_less_one << 1) |
                                 (bits_less_one >> 4));
    body[13] = static_cast<char>(((bits_less_one & 0x0F) << 4) | ((total_samples >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) body[14 + i] = static_cast<char>(total_samples >> (24 - 8 * i));
    return body;
}

// "fLaC", a STREAMINFO that is not the last block, then `blocks`.
inline std::string flac_file(uint32_t sample_rate, uint64_t total_samples,
                             const std::vector<std::string>& blocks) {
    std::string file = "fLaC" + flac_block(0x00, flac_streaminfo(sample_rate, total_samples));
    for (const std::string& block : blocks) file += block;
    return file;
}

// A FLAC file of 44100 Hz, 441000 samples, whose comment is the last block.
inline std::string flac_with_comment(const std::string& body) {
    return flac_file(44100, 441000, {flac_block(0x84, body)});
}

// An Ogg page header: capture pattern, 22 bytes up to the segment count
// (version, header type, granule, serial, sequence, checksum), the segment
// table.
inline std::string ogg_page_header(const std::string& segment_table) {
    return "OggS" + std::string(22, '\0') + static_cast<char>(segment_table.size()) + segment_table;
}

// The lacing values of a packet of `size` bytes.
inline std::string ogg_lacing(size_t size) {
    return std::string(size / 255, '\xff') + static_cast<char>(size % 255);
}

// The first page with its identification packet of 30 bytes, then the second
// page starting with the comment header, then a packet of 16 bytes.
inline std::string ogg_vorbis_file(const std::string& body) {
    std::string identification = "\x01vorbis" + std::string(23, '\x11');
    std::string first = ogg_page_header(std::string(1, '\x1e')) + identification;
    std::string comment = "\x03vorbis" + body;
    return first + ogg_page_header(ogg_lacing(comment.size()) + '\x10') + comment +
           std::string(16, '\x05');
}

// One Ogg page of stream `serial`.
inline std::string ogg_page(unsigned char type, uint64_t granule, uint32_t serial,
                            const std::string& segment_table, const std::string& data) {
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(type);
    page += le32(static_cast<uint32_t>(granule)) + le32(static_cast<uint32_t>(granule >> 32));
    page += le32(serial) + le32(0) + le32(0);
    return page + static_cast<char>(segment_table.size()) + segment_table + data;
}

// `packets` of stream `serial` in pages, each packet starting a page and going
// on to further pages after `segments_per_page` segments. The last page's
// granule position is `last_granule`, the others' 0 (-1 on a page where no
// packet ends).
inline std::string ogg_stream(uint32_t serial, const std::vector<std::string>& packets,
                              size_t segments_per_page, uint64_t last_granule) {
    std::string file;
    for (size_t p = 0; p < packets.size(); ++p) {
        const std::string lacing = ogg_lacing(packets[p].size());
        size_t data_at = 0;
        for (size_t at = 0; at < lacing.size(); at += segments_per_page) {
            std::string table = lacing.substr(at, segments_per_page);
            size_t size = 0;
            for (char c : table) size += static_cast<unsigned char>(c);
            bool ends = at + segments_per_page >= lacing.size();
            bool last = ends && p + 1 == packets.size();
            unsigned char type = (at > 0 ? 1 : 0) | (p == 0 && at == 0 ? 2 : 0) | (last ? 4 : 0);
            uint64_t granule = last ? last_granule : ends ? 0 : UINT64_MAX;
            file += ogg_page(type, granule, serial, table, packets[p].substr(data_at, size));
            data_at += size;
        }
    }
    return file;
}

// Reads fixture bytes through a fresh TagProcessor, as a file would be.
class VorbisTest : public ::testing::Test {
  protected:
    // SetInputStream's result for `bytes` with `extension` (none when null).
    int read(const std::string& bytes, const char* extension) {
        d_bytes = bytes;
        d_stream.AttachMemory(d_bytes.data(), d_bytes.size());
        return extension ? tags.SetInputStream(&d_stream, extension)
                         : tags.SetInputStream(&d_stream);
    }

    TagProcessor tags;

  private:
    std::string d_bytes;
    CascadeMemoryStream d_stream;
};
