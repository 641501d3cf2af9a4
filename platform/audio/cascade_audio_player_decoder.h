#pragma once
// Decodes one stream with FFmpeg into the device's sample format: whatever
// libavformat recognises in the data, resampled with libswresample.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/cascade_audio_player.h"
#include "platform/audio/cascade_audio_player_device.h"
#include "platform/core/cascade_stream.h"

// Where the decoded samples go.
class AudioSampleSink {
  public:
    virtual ~AudioSampleSink() = default;
    // Takes `size` bytes of whole frames in the output format; false when
    // decoding is to end (the stream was stopped).
    virtual bool TakeSamples(const uint8_t* data, size_t size) = 0;
};

// Reads `stream` to its end, handing every decoded sample to `sink` in
// `output`'s format, and returns how it ended: PLAYBACK_OK at the end of the
// data, PLAYBACK_STOPPED once `abort` is true or the sink refuses,
// PLAYBACK_UNKNOWN_FORMAT when no demuxer or decoder takes the data,
// PLAYBACK_STREAM_READ_ERROR when the stream fails, another result for the
// rest. Damaged frames are skipped.
CascadeAudioPlayer::PlaybackResult DecodeAudioStream(CascadeStream* stream,
                                                     const AudioOutputFormat& output,
                                                     const std::atomic<bool>& abort,
                                                     AudioSampleSink& sink);
