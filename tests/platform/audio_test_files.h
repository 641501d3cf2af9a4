#pragma once
// What the audio player tests play and capture: sine files made by ffmpeg,
// streams that misbehave on cue, and SDL's disk driver to record the output.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/cascade_stream.h"

// A 440 Hz sine of `seconds` at `rate` Hz with `channels` channels, encoded
// by ffmpeg with `codec_args` (codec and container options) into `path`.
// False when ffmpeg fails.
bool MakeSineFile(const std::string& ffmpeg, const std::string& path, double seconds, int rate,
                  int channels, const std::vector<std::string>& codec_args);

// The whole of `path` as ffmpeg decodes it: 16-bit samples at `rate` Hz with
// `channels` channels. "" when ffmpeg fails.
std::string DecodeWithFfmpeg(const std::string& ffmpeg, const std::string& path, unsigned long rate,
                             unsigned long channels);

// What was played, from 16-bit samples as SDL's disk driver wrote them.
struct CapturedAudio {
    size_t frames = 0;          // all frames, silence included
    size_t audible_frames = 0;  // from the first to the last audible frame
    size_t longest_gap = 0;     // frames of the longest silence between audible ones
    int peak = 0;               // the largest sample magnitude
};
CapturedAudio MeasureCapture(const std::string& raw_s16, unsigned channels);

// Makes SDL's disk audio driver capture to `file` for the players opened
// while it exists, pausing `delay_ms` per device buffer (-1: SDL's real-time
// default); puts the previous driver settings back when it goes.
class DiskAudioCapture {
  public:
    explicit DiskAudioCapture(const std::string& file, int delay_ms = -1);
    ~DiskAudioCapture();
    DiskAudioCapture(const DiskAudioCapture&) = delete;
    DiskAudioCapture& operator=(const DiskAudioCapture&) = delete;

  private:
    std::vector<std::pair<std::string, std::string>> d_saved;  // name, value ("\1": unset)
};

// A stream over `bytes` that misbehaves on cue: it can hide its length (and
// then refuse to seek), seek only to where it is, fail from an offset on (a dropped connection:
// reads return 0 before the announced length), or stall there until interrupted (a server that
// stops sending). Its reads are counted.
class ScriptedStream : public CascadeStream {
  public:
    static constexpr uint64_t NEVER = UINT64_MAX;

    explicit ScriptedStream(std::string bytes) : d_bytes(std::move(bytes)) {}

    ScriptedStream& HideLength() {
        d_hide_length = true;
        return *this;
    }
    // Seeks only to where it is, as over HTTP, though the length is known.
    ScriptedStream& SeekOnlyInPlace() {
        d_seek_only_in_place = true;
        return *this;
    }
    ScriptedStream& FailAt(uint64_t offset) {
        d_fail_at = offset;
        return *this;
    }
    ScriptedStream& StallAt(uint64_t offset) {
        d_stall_at = offset;
        return *this;
    }

    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void Interrupt() override;

    // Waits until a read is stalled; false after a few seconds.
    bool WaitUntilStalled();
    // Reads not yet returned.
    int ActiveReads() const;
    // Reads begun after Interrupt.
    int ReadsAfterInterrupt() const;

  private:
    const std::string d_bytes;
    bool d_hide_length = false;
    bool d_seek_only_in_place = false;
    uint64_t d_fail_at = NEVER;
    uint64_t d_stall_at = NEVER;
    mutable std::mutex d_mutex;
    std::condition_variable d_changed;
    uint64_t d_position = 0;  // guarded by d_mutex
    bool d_interrupted = false;
    bool d_stalled = false;
    int d_active_reads = 0;
    int d_reads_after_interrupt = 0;
};
