#pragma once
// The duration and bitrate of the audio after an ID3v2 tag, measured from the
// audio itself: MPEG frames (MP3) through their Xing/Info/VBRI header or
// their bitrate, or a TTA header. Reads the stream's first bytes, one window
// after the ID3v2 tag and, for MPEG audio without a frame count, the last
// bytes for the ID3v1 and APE tags' bounds; never the whole audio.

#include <cstdint>

#include "platform/core/cascade_stream.h"

// What the audio says; zeros where it says nothing.
struct Mp3Info {
    uint32_t duration_ms;
    uint32_t bitrate;      // bit/s; the average for VBR
    uint32_t sample_rate;  // Hz
    // From a LAME header, for gapless playback: samples the encoder added
    // before the audio and after it.
    uint32_t encoder_delay;
    uint32_t encoder_padding;
};

// Fills `info` from `stream` (seeks freely); false (info zeroed) when no
// MPEG frame confirmed by the frame after it, nor a TTA header, follows the
// ID3v2 tag within the window looked at, or the duration comes out 0.
bool read_mp3_info(CascadeStream* stream, Mp3Info* info);
