#pragma once
// A CascadeStream read by libavformat: the custom AVIOContext the audio
// player's demuxer reads through, so files, HTTP and memory take one path.

#include <atomic>

#include "platform/core/cascade_stream.h"

struct AVIOContext;
struct FFmpegFunctions;

class AudioStreamInput {
  public:
    // Reads `stream` (not owned) through FFmpeg's `ff` until `abort` (not
    // owned) becomes true.
    AudioStreamInput(const FFmpegFunctions& ff, CascadeStream* stream,
                     const std::atomic<bool>& abort);
    // Frees the context.
    ~AudioStreamInput();
    AudioStreamInput(const AudioStreamInput&) = delete;
    AudioStreamInput& operator=(const AudioStreamInput&) = delete;

    // The context for AVFormatContext::pb; null when out of memory. A stream
    // of unknown length (GetLength() 0) is marked as one that cannot seek, and
    // so is one that cannot seek back (HTTP), found out on the first read:
    // the demuxers then read straight through instead of skipping ahead to
    // come back.
    AVIOContext* context() const { return d_context; }
    // The stream ended before its announced length: a read failed.
    bool read_failed() const { return d_read_failed; }

  private:
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    // After the first read, from `before` to `after`: marks the context as
    // one that cannot seek unless the stream goes back and forth. False when
    // the stream is left elsewhere.
    bool CheckSeeking(uint64_t before, uint64_t after);

    const FFmpegFunctions& d_ff;
    CascadeStream* d_stream;
    const std::atomic<bool>& d_abort;
    AVIOContext* d_context = nullptr;
    bool d_read_failed = false;
    bool d_seeking_checked = false;
};
