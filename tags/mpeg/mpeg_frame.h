#pragma once
// MPEG audio frames (MP3, and MP2/MP1 under the same extension): the 4-byte
// frame header, and the Xing/Info, LAME and VBRI headers that an encoder
// puts in the first frame in place of audio. Pure byte parsers, so tests and
// fuzzers run them on fixtures.

#include <cstddef>
#include <cstdint>

constexpr size_t MPEG_FRAME_HEADER_SIZE = 4;

// What a frame header says.
struct MpegFrameHeader {
    unsigned version;            // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
    unsigned layer;              // 1, 2 or 3
    bool mono;                   // channel mode "single channel"
    uint32_t bitrate;            // bit/s
    uint32_t sample_rate;        // Hz
    uint32_t samples_per_frame;  // 384, 576 or 1152
    uint32_t frame_size;         // bytes, header and padding included
};

// Parses the 4 bytes at `bytes`; false (header untouched) for anything that is
// not a frame header we can measure: no sync, a reserved version, layer,
// sample rate or emphasis, a free-format or invalid bitrate.
bool parse_mpeg_frame_header(const unsigned char* bytes, MpegFrameHeader* header);

// What a Xing/Info or VBRI header in the first frame says; zeros where it says
// nothing.
struct MpegVbrHeader {
    uint32_t frames;   // audio frames after this one
    uint32_t bytes;    // audio bytes, this frame included
    bool constant;     // an "Info" header: the encoder wrote a constant bitrate
    bool has_lame;     // a LAME extension (LAME, Lavc, Lavf) follows
    uint32_t delay;    // encoder delay in samples (LAME)
    uint32_t padding;  // samples of padding at the end (LAME)
};

// Looks for a Xing/Info header, then a VBRI header, in the `size` bytes of the
// frame at `frame` whose header is `header`. False when there is neither or
// it runs past `size`; never reads past `size`.
bool parse_mpeg_vbr_header(const unsigned char* frame, size_t size, const MpegFrameHeader& header,
                           MpegVbrHeader* vbr);
