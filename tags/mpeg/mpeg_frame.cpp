// MPEG audio frame headers and the VBR headers of the first frame.

#include "tags/mpeg/mpeg_frame.h"

#include <cstring>

#include "tags/byte_order.h"

namespace {

// kbit/s by bitrate index (1..14): MPEG-1 layers I, II, III, then MPEG-2 and
// 2.5 layer I, then their layers II and III.
constexpr uint16_t BITRATES[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr uint32_t MPEG1_SAMPLE_RATES[3] = {44100, 48000, 32000};

constexpr unsigned VERSION_25 = 0, VERSION_RESERVED = 1, VERSION_1 = 3;
constexpr unsigned LAYER_RESERVED = 0;
constexpr unsigned BITRATE_FREE = 0, BITRATE_BAD = 15;
constexpr unsigned RATE_RESERVED = 3;
constexpr unsigned EMPHASIS_RESERVED = 2;
constexpr unsigned CHANNELS_MONO = 3;

// The Xing/Info header's flags, and the sizes of the fields they announce.
constexpr uint32_t XING_FRAMES = 1, XING_BYTES = 2, XING_TOC = 4, XING_QUALITY = 8;
constexpr size_t XING_TOC_SIZE = 100, XING_QUALITY_SIZE = 4;
// The LAME extension: its version string, and where the 12-bit encoder delay
// and padding lie from its start.
constexpr size_t LAME_SIZE = 36, LAME_DELAY_AT = 21;
// The VBRI header sits 32 bytes after the frame header, in every mode.
constexpr size_t VBRI_AT = MPEG_FRAME_HEADER_SIZE + 32;
constexpr size_t VBRI_BYTES_AT = 10, VBRI_FRAMES_AT = 14, VBRI_SIZE = 18;

// Where a Xing/Info header starts in a layer III frame: after the side
// information, whose size depends on the version and the channels.
size_t xing_offset(const MpegFrameHeader& header) {
    size_t side_info = header.version == 1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
    return MPEG_FRAME_HEADER_SIZE + side_info;
}

bool parse_xing(const unsigned char* frame, size_t size, const MpegFrameHeader& header,
                MpegVbrHeader* vbr) {
    size_t pos = xing_offset(header);
    if (pos > size || 8 > size - pos) return false;
    bool constant = memcmp(frame + pos, "Info", 4) == 0;
    if (!constant && memcmp(frame + pos, "Xing", 4) != 0) return false;
    uint32_t flags = read_be32(frame + pos + 4);
    pos += 8;
    MpegVbrHeader found{};
    found.constant = constant;
    if (flags & XING_FRAMES) {
        if (4 > size - pos) return false;
        found.frames = read_be32(frame + pos);
        pos += 4;
    }
    if (flags & XING_BYTES) {
        if (4 > size - pos) return false;
        found.bytes = read_be32(frame + pos);
        pos += 4;
    }
    if (flags & XING_TOC) pos += XING_TOC_SIZE;
    if (flags & XING_QUALITY) pos += XING_QUALITY_SIZE;
    if (pos <= size && LAME_SIZE <= size - pos &&
        (memcmp(frame + pos, "LAME", 4) == 0 || memcmp(frame + pos, "Lavc", 4) == 0 ||
         memcmp(frame + pos, "Lavf", 4) == 0)) {
        const unsigned char* delay = frame + pos + LAME_DELAY_AT;
        found.has_lame = true;
        found.delay = (static_cast<uint32_t>(delay[0]) << 4) | (delay[1] >> 4);
        found.padding = (static_cast<uint32_t>(delay[1] & 0x0F) << 8) | delay[2];
    }
    *vbr = found;
    return true;
}

bool parse_vbri(const unsigned char* frame, size_t size, MpegVbrHeader* vbr) {
    if (size < VBRI_AT || VBRI_SIZE > size - VBRI_AT) return false;
    const unsigned char* vbri = frame + VBRI_AT;
    if (memcmp(vbri, "VBRI", 4) != 0) return false;
    *vbr = MpegVbrHeader{};
    vbr->bytes = read_be32(vbri + VBRI_BYTES_AT);
    vbr->frames = read_be32(vbri + VBRI_FRAMES_AT);
    return true;
}

}  // namespace

bool parse_mpeg_frame_header(const unsigned char* bytes, MpegFrameHeader* header) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
    unsigned version_bits = (bytes[1] >> 3) & 3;
    unsigned layer_bits = (bytes[1] >> 1) & 3;
    unsigned bitrate_index = bytes[2] >> 4;
    unsigned rate_index = (bytes[2] >> 2) & 3;
    if (version_bits == VERSION_RESERVED || layer_bits == LAYER_RESERVED ||
        bitrate_index == BITRATE_FREE || bitrate_index == BITRATE_BAD ||
        rate_index == RATE_RESERVED || (bytes[3] & 3) == EMPHASIS_RESERVED)
        return false;

    MpegFrameHeader found{};
    found.version = version_bits == VERSION_1 ? 1 : version_bits == VERSION_25 ? 25 : 2;
    found.layer = 4 - layer_bits;
    found.mono = (bytes[3] >> 6) == CHANNELS_MONO;
    unsigned table = found.version == 1 ? found.layer - 1 : found.layer == 1 ? 3 : 4;
    found.bitrate = BITRATES[table][bitrate_index] * 1000u;
    unsigned rate_divisor = found.version == 1 ? 1 : found.version == 2 ? 2 : 4;
    found.sample_rate = MPEG1_SAMPLE_RATES[rate_index] / rate_divisor;
    uint32_t padding = (bytes[2] >> 1) & 1;
    if (found.layer == 1) {
        found.samples_per_frame = 384;
        found.frame_size = (12 * found.bitrate / found.sample_rate + padding) * 4;
    } else {
        // Layer III of MPEG-2 and 2.5 carries half the samples per frame.
        found.samples_per_frame = found.layer == 3 && found.version != 1 ? 576 : 1152;
        found.frame_size =
            found.samples_per_frame / 8 * found.bitrate / found.sample_rate + padding;
    }
    *header = found;
    return true;
}

bool parse_mpeg_vbr_header(const unsigned char* frame, size_t size, const MpegFrameHeader& header,
                           MpegVbrHeader* vbr) {
    if (header.layer == 3 && parse_xing(frame, size, header, vbr)) return true;
    return parse_vbri(frame, size, vbr);
}
