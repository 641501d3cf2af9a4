// MPEG audio measured from its frames: frame headers, Xing/Info, LAME and
// VBRI headers, the first real frame after an ID3v2 tag, the tags at the end.

#include "tags/mpeg/mp3_info.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/cascade_memory_stream.h"
#include "tags/mpeg/mpeg_frame.h"

namespace {

// MPEG-1 layer III, 44100 Hz, stereo, no CRC: bitrate index 5 is 64 kbit/s
// (a 208-byte frame without padding).
const std::string HEADER_64K("\xff\xfb\x50\x00", 4);
constexpr size_t FRAME_64K = 208;
// The same at 128 kbit/s (index 9, 417 bytes).
const std::string HEADER_128K("\xff\xfb\x90\x00", 4);
constexpr size_t FRAME_128K = 417;

std::string be32(uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    return bytes;
}

std::string frames(const std::string& header, size_t frame_size, size_t count) {
    std::string frame = header + std::string(frame_size - 4, '\0');
    std::string all;
    for (size_t i = 0; i < count; ++i) all += frame;
    return all;
}

// A 64 kbit/s frame whose side information is followed by a Xing or Info
// header with a frame count, a byte count and, when `lame`, a LAME extension
// of 576 samples of delay and 1000 of padding.
std::string xing_frame(const char* magic, uint32_t frame_count, uint32_t bytes, bool lame) {
    std::string frame =
        HEADER_64K + std::string(32, '\0') + magic + be32(3) + be32(frame_count) + be32(bytes);
    if (lame) {
        std::string extension = "LAME3.100" + std::string(12, '\0');
        extension += "\x24\x03\xe8";  // 576 << 12 | 1000
        frame += extension + std::string(12, '\0');
    }
    return frame + std::string(FRAME_64K - frame.size(), '\0');
}

std::string id3v2(size_t body) {
    std::string tag = std::string("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((body >> shift) & 0x7F);
    return tag + std::string(body, '\0');
}

std::string id3v1() {
    return "TAG" + std::string(125, 'v');
}

std::string ape_tag(size_t items) {
    // Header and footer, each with the tag size (items + footer).
    std::string footer = "APETAGEX" + std::string("\xd0\x07\0\0", 4);
    uint32_t size = static_cast<uint32_t>(items + 32);
    std::string size_le;
    for (int shift = 0; shift < 32; shift += 8) size_le += static_cast<char>(size >> shift);
    footer +=
        size_le + std::string("\0\0\0\0", 4) + std::string("\0\0\0\x80", 4) + std::string(8, '\0');
    return footer + std::string(items, 'i') + footer;
}

Mp3Info measure(const std::string& bytes, bool* found = nullptr) {
    CascadeMemoryStream stream;
    stream.AttachMemory(bytes.data(), bytes.size());
    Mp3Info info{};
    bool ok = read_mp3_info(&stream, &info);
    if (found) *found = ok;
    return info;
}

TEST(MpegFrameTest, HeaderTable) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        uint32_t bitrate, sample_rate, samples, size;
    };
    const Case cases[] = {
        {"MPEG-1 III 64k", HEADER_64K, true, 64000, 44100, 1152, 208},
        {"padded", "\xff\xfb\x52\x00", true, 64000, 44100, 1152, 209},
        {"MPEG-1 III 320k 32 kHz", "\xff\xfb\xe8\x00", true, 320000, 32000, 1152, 1440},
        {"MPEG-2 III 64k 22050 Hz", "\xff\xf3\x80\xc0", true, 64000, 22050, 576, 208},
        {"MPEG-2.5 III 8k 8 kHz", "\xff\xe3\x18\xc0", true, 8000, 8000, 576, 72},
        {"MPEG-1 II 192k 48 kHz", "\xff\xfd\xa4\x00", true, 192000, 48000, 1152, 576},
        {"MPEG-1 I 384k 44100 Hz", "\xff\xff\xc0\x00", true, 384000, 44100, 384, 416},
        {"no sync", "\xff\x7b\x50\x00", false, 0, 0, 0, 0},
        {"reserved version", "\xff\xeb\x50\x00", false, 0, 0, 0, 0},
        {"reserved layer", "\xff\xf9\x50\x00", false, 0, 0, 0, 0},
        {"free bitrate", "\xff\xfb\x00\x00", false, 0, 0, 0, 0},
        {"bad bitrate", "\xff\xfb\xf0\x00", false, 0, 0, 0, 0},
        {"reserved rate", "\xff\xfb\x5c\x00", false, 0, 0, 0, 0},
        {"reserved emphasis", "\xff\xfb\x50\x02", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MpegFrameHeader header{};
        bool parsed = parse_mpeg_frame_header(
            reinterpret_cast<const unsigned char*>(c.bytes.data()), &header);
        ASSERT_EQ(parsed, c.valid);
        if (!parsed) continue;
        EXPECT_EQ(header.bitrate, c.bitrate);
        EXPECT_EQ(header.sample_rate, c.sample_rate);
        EXPECT_EQ(header.samples_per_frame, c.samples);
        EXPECT_EQ(header.frame_size, c.size);
    }
}

TEST(MpegFrameTest, VbrHeaders) {
    MpegFrameHeader header{};
    parse_mpeg_frame_header(reinterpret_cast<const unsigned char*>(HEADER_64K.data()), &header);
    std::string xing = xing_frame("Xing", 1000, 123456, true);
    MpegVbrHeader vbr{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(xing.data());
    ASSERT_TRUE(parse_mpeg_vbr_header(bytes, xing.size(), header, &vbr));
    EXPECT_EQ(vbr.frames, 1000u);
    EXPECT_EQ(vbr.bytes, 123456u);
    EXPECT_FALSE(vbr.constant);
    EXPECT_TRUE(vbr.has_lame);
    EXPECT_EQ(vbr.delay, 576u);
    EXPECT_EQ(vbr.padding, 1000u);
    // Cut anywhere inside the Xing fields: no header, never a read past.
    for (size_t size = 0; size < 4 + 32 + 16; ++size)
        EXPECT_FALSE(parse_mpeg_vbr_header(bytes, size, header, &vbr)) << size;

    std::string vbri = HEADER_64K + std::string(32, '\0') + "VBRI" + std::string(6, '\0') +
                       be32(99999) + be32(777) + std::string(100, '\0');
    ASSERT_TRUE(parse_mpeg_vbr_header(reinterpret_cast<const unsigned char*>(vbri.data()),
                                      vbri.size(), header, &vbr));
    EXPECT_EQ(vbr.frames, 777u);
    EXPECT_EQ(vbr.bytes, 99999u);
    EXPECT_FALSE(vbr.has_lame);
}

TEST(Mp3InfoTest, DurationAndBitrate) {
    // 1000 frames of 208 bytes: 26000 ms at 64 kbit/s; counted as 1000 frames
    // of 1152 samples at 44100 Hz, 26122 ms.
    const std::string cbr = frames(HEADER_64K, FRAME_64K, 1000);
    // A false sync in the junk before the audio: its "next frame" is not one.
    const std::string junk = HEADER_64K + std::string(100, '\x01');
    struct Case {
        const char* name;
        std::string file;
        uint32_t duration_ms, bitrate, delay, padding;
    };
    const Case cases[] = {
        {"constant bitrate", cbr, 26000, 64000, 0, 0},
        {"after an ID3v2 tag", id3v2(5000) + cbr, 26000, 64000, 0, 0},
        {"with ID3v1 and APE tags", cbr + ape_tag(3000) + id3v1(), 26000, 64000, 0, 0},
        {"junk with a false sync first", id3v2(10) + junk + cbr, 26000, 64000, 0, 0},
        // An Info frame: its own 64k header says nothing of the 128k audio.
        {"Info frame", xing_frame("Info", 1000, 0, true) + frames(HEADER_128K, FRAME_128K, 1000),
         26122 - 35, 128000, 576, 1000},
        // Xing: 1000 frames; 208000 bytes over 26.122 s is 63.7 kbit/s.
        {"Xing frame", xing_frame("Xing", 1000, 0, false) + cbr, 26122, 63699, 0, 0},
        {"Xing without a frame count, 128k audio",
         xing_frame("Xing", 0, 0, false) + frames(HEADER_128K, FRAME_128K, 500), 13031, 128000, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        Mp3Info info = measure(c.file, &found);
        ASSERT_TRUE(found);
        EXPECT_NEAR(info.duration_ms, c.duration_ms, 1);
        EXPECT_NEAR(info.bitrate, c.bitrate, 50);
        EXPECT_EQ(info.sample_rate, 44100u);
        EXPECT_EQ(info.encoder_delay, c.delay);
        EXPECT_EQ(info.encoder_padding, c.padding);
    }
}

TEST(Mp3InfoTest, TtaHeaderAfterAnId3v2Tag) {
    std::string tta = std::string("TTA1\x01\x00\x02\x00\x10\x00", 10) +
                      std::string("\x44\xac\x00\x00", 4) + std::string("\x88\x58\x01\x00", 4);
    Mp3Info info = measure(id3v2(20) + tta + std::string(64, '\0'));
    EXPECT_EQ(info.duration_ms, 2000u);  // 88200 samples at 44100 Hz
}

TEST(Mp3InfoTest, NothingToMeasure) {
    const std::string one_frame = frames(HEADER_64K, FRAME_64K, 1);
    const std::string cases[] = {
        "",
        id3v2(100),
        std::string(5000, '\xff'),
        frames(HEADER_64K, FRAME_64K, 1) + "garbage that is not a frame",
        id3v2(100000),  // a tag with nothing after it
    };
    for (const std::string& file : cases) {
        bool found = true;
        Mp3Info info = measure(file, &found);
        EXPECT_FALSE(found);
        EXPECT_EQ(info.duration_ms, 0u);
    }
    // A single frame that ends the file is audio.
    bool found = false;
    EXPECT_EQ(measure(one_frame, &found).duration_ms, 26u);
    EXPECT_TRUE(found);
}

}  // namespace
