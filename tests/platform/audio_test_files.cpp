/*
 * Makes the audio that tests play and measures what was captured. A child ffmpeg encodes sine
 * files and decodes files to raw samples, DiskAudioCapture steers SDL through environment
 * variables, and MeasureCapture reduces raw samples to a few numbers. ScriptedStream serves bytes
 * from memory; its reads and Interrupt meet on one mutex and condition variable, so a test can
 * hold a read at an offset and release it from another thread.
 */
#include "tests/platform/audio_test_files.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

bool RunFfmpeg(const std::vector<std::string>& args) {
    ChildProcess process;
    if (!process.Start(args, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    return code && *code == 0;
}

}  // namespace

bool MakeSineFile(const std::string& ffmpeg, const std::string& path, double seconds, int rate,
                  int channels, const std::vector<std::string>& codec_args) {
    std::vector<std::string> args = {ffmpeg,
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=440:sample_rate=" + std::to_string(rate) +
                                         ":duration=" + std::to_string(seconds),
                                     "-ac",
                                     std::to_string(channels)};
    // ffmpeg applies options to the next file named, so these must stand between the input and
    // `path`.
    args.insert(args.end(), codec_args.begin(), codec_args.end());
    args.push_back(path);
    return RunFfmpeg(args);
}

std::string DecodeWithFfmpeg(const std::string& ffmpeg, const std::string& path, unsigned long rate,
                             unsigned long channels) {
    std::string raw = path + ".reference.raw";
    if (!RunFfmpeg({ffmpeg, "-loglevel", "error", "-y", "-i", path, "-f", "s16le", "-ar",
                    std::to_string(rate), "-ac", std::to_string(channels), raw})) {
        return "";
    }
    return read_file(raw);
}

CapturedAudio MeasureCapture(const std::string& raw_s16, unsigned channels) {
    // Lossy codecs leave faint noise where the sine (amplitude 4096) is not.
    constexpr int AUDIBLE = 400;
    CapturedAudio captured;
    // Two bytes per sample. `channels` must not be 0, as this is a divisor; an incomplete last
    // frame is dropped, so 10 stereo bytes make 2 frames.
    size_t frame_bytes = 2 * channels;
    captured.frames = raw_s16.size() / frame_bytes;
    size_t first = 0;
    size_t last = 0;
    bool heard = false;
    for (size_t frame = 0; frame < captured.frames; ++frame) {
        for (unsigned channel = 0; channel < channels; ++channel) {
            int16_t sample;
            memcpy(&sample, raw_s16.data() + frame * frame_bytes + channel * 2, 2);
            // Widened first, so that -32768 gives 32768.
            int magnitude = std::abs(static_cast<int>(sample));
            if (magnitude > captured.peak) captured.peak = magnitude;
            // A frame counts once, however many channels are audible; a second pass with last ==
            // frame would make the gap below wrap around to a huge size_t.
            if (magnitude < AUDIBLE || (heard && last == frame)) continue;
            if (!heard) first = frame;
            // Audible frames 10 and 15 with silence between give a gap of 4.
            if (heard) captured.longest_gap = std::max(captured.longest_gap, frame - last - 1);
            heard = true;
            last = frame;
        }
    }
    if (heard) captured.audible_frames = last - first + 1;
    return captured;
}

// The environment belongs to the whole process, so nested captures must end in reverse order to
// restore the right values.
DiskAudioCapture::DiskAudioCapture(const std::string& file, int delay_ms) {
    std::vector<std::pair<std::string, std::string>> settings = {
        {"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", file},
        {"SDL_DISKAUDIODELAY", delay_ms < 0 ? "" : std::to_string(delay_ms)}};
    for (const auto& [name, value] : settings) {
        const char* old = getenv(name.c_str());
        // The marker keeps an unset variable apart from one set to an empty value.
        d_saved.emplace_back(name, old ? old : "\1");
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

DiskAudioCapture::~DiskAudioCapture() {
    for (const auto& [name, value] : d_saved) {
        if (value == "\1") {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

size_t ScriptedStream::Read(void* buffer, size_t size) {
    std::unique_lock<std::mutex> lock(d_mutex);
    // Counted on entry, so a read already stalled when Interrupt comes is not included.
    if (d_interrupted) ++d_reads_after_interrupt;
    ++d_active_reads;
    // Checked only on entry: with StallAt(1000) and reads of 600, the second read runs on to 1200
    // and the third stalls.
    if (d_position >= d_stall_at) {
        d_stalled = true;
        d_changed.notify_all();
        // Waiting releases d_mutex, so Interrupt and the counters stay usable. d_interrupted is
        // never cleared, so later reads return 0 at once.
        d_changed.wait(lock, [this] { return d_interrupted; });
    }
    size_t count = 0;
    // With 5000 bytes and FailAt(3000), a read of 400 at 2900 gets 100 and the next gets 0, while
    // GetLength still says 5000.
    uint64_t end = std::min<uint64_t>(d_bytes.size(), d_fail_at);
    if (!d_interrupted && d_position < end) {
        count = static_cast<size_t>(std::min<uint64_t>(size, end - d_position));
        memcpy(buffer, d_bytes.data() + d_position, count);
        d_position += count;
    }
    --d_active_reads;
    return count;
}

bool ScriptedStream::Seek(uint64_t position) {
    std::lock_guard<std::mutex> lock(d_mutex);
    if (d_hide_length || position > d_bytes.size()) return false;
    if (d_seek_only_in_place && position != d_position) return false;
    d_position = position;
    return true;
}

uint64_t ScriptedStream::GetPosition() const {
    std::lock_guard<std::mutex> lock(d_mutex);
    return d_position;
}

uint64_t ScriptedStream::GetLength() const {
    return d_hide_length ? 0 : d_bytes.size();
}

void ScriptedStream::Interrupt() {
    std::lock_guard<std::mutex> lock(d_mutex);
    d_interrupted = true;
    // Stalled reads and WaitUntilStalled share d_changed, so waking just one could miss the read.
    d_changed.notify_all();
}

bool ScriptedStream::WaitUntilStalled() {
    std::unique_lock<std::mutex> lock(d_mutex);
    // d_stalled stays set, so this also succeeds after the stall has ended.
    return d_changed.wait_for(lock, std::chrono::seconds(5), [this] { return d_stalled; });
}

int ScriptedStream::ActiveReads() const {
    std::lock_guard<std::mutex> lock(d_mutex);
    return d_active_reads;
}

int ScriptedStream::ReadsAfterInterrupt() const {
    std::lock_guard<std::mutex> lock(d_mutex);
    return d_reads_after_interrupt;
}
