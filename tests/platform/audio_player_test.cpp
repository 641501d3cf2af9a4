// The audio player end to end: real files made by ffmpeg, decoded by the
// player and played through SDL's disk driver, whose output is read back.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cascade_audio_player.h"
#include "platform/cascade_file.h"
#include "platform/cascade_memory_stream.h"
#include "tests/platform/audio_recording_client.h"
#include "tests/platform/audio_test_files.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Result = CascadeAudioPlayer::PlaybackResult;

// The frames SDL asks for at a time: the granularity of what is played.
constexpr long DEVICE_BUFFER_FRAMES = 1024;
// Makes the disk driver run about four times faster than real time.
constexpr int FAST_DISK_DELAY_MS = 5;

// What one playback produced.
struct Playback {
    std::optional<Result> result;
    std::vector<AudioReport> reports;  // about the stream
    std::optional<unsigned long> last_position_ms;
    unsigned long sample_rate = 0;
    unsigned long channels = 0;
    CapturedAudio captured;
};

class AudioPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d_ffmpeg = FindOnPath("ffmpeg");
        if (d_ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // A 440 Hz sine file `name`, made by ffmpeg with `codec_args`.
    std::string Sine(const std::string& name, double seconds, int rate = 44100, int channels = 2,
                     const std::vector<std::string>& codec_args = {}) {
        std::string path = d_dir / name;
        EXPECT_TRUE(MakeSineFile(d_ffmpeg, path, seconds, rate, channels, codec_args)) << name;
        return path;
    }

    // Plays `stream` alone on a fresh player capturing to the disk, to its end.
    Playback PlayToEnd(CascadeStream* stream,
                       unsigned short volume = CascadeAudioPlayer::VOLUME_MAX) {
        std::string raw = d_dir / "played.raw";
        RecordingClient client;
        Playback playback;
        {
            DiskAudioCapture capture(raw, FAST_DISK_DELAY_MS);
            CascadeAudioPlayer player;
            EXPECT_TRUE(player.Open(&client));
            EXPECT_TRUE(player.SetVolume(volume));
            EXPECT_TRUE(player.QueueStream(stream, "MP3", 3));
            playback.result = client.WaitForEnd(1);
        }
        playback.reports = client.Reports();
        playback.last_position_ms = client.LastPositionMs(1);
        for (const AudioReport& report : playback.reports) {
            if (report.kind != AudioReport::POSITION) continue;
            playback.sample_rate = report.sample_rate;
            playback.channels = report.channels;
        }
        if (playback.channels > 0)
            playback.captured = MeasureCapture(read_file(raw), playback.channels);
        return playback;
    }

    Playback PlayFileToEnd(const std::string& path) {
        CascadeFileStream stream;
        EXPECT_TRUE(stream.Open(path.c_str())) << path;
        return PlayToEnd(&stream);
    }

    std::string d_ffmpeg;
    TempDir d_dir;
};

// The reports about stream 1 come in the order of its life, each end once.
void ExpectOrderlyReports(const std::vector<AudioReport>& reports, Result result) {
    std::vector<AudioReport::Kind> kinds;
    for (const AudioReport& report : reports) {
        if (report.id == 1) kinds.push_back(report.kind);
    }
    auto count = [&](AudioReport::Kind kind) {
        return std::count(kinds.begin(), kinds.end(), kind);
    };
    auto first = [&](AudioReport::Kind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin();
    };
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), AudioReport::DECODE_BEGIN);
    EXPECT_EQ(kinds.back(), AudioReport::PLAYBACK_END);
    EXPECT_EQ(count(AudioReport::DECODE_BEGIN), 1);
    EXPECT_EQ(count(AudioReport::DECODE_END), 1);
    EXPECT_EQ(count(AudioReport::PLAYBACK_END), 1);
    if (result == CascadeAudioPlayer::PLAYBACK_OK) {
        EXPECT_EQ(count(AudioReport::PLAYBACK_BEGIN), 1);
        EXPECT_LT(first(AudioReport::BUFFERING), first(AudioReport::PLAYBACK_BEGIN));
        EXPECT_LT(first(AudioReport::PLAYBACK_BEGIN), first(AudioReport::POSITION));
        EXPECT_LT(first(AudioReport::DECODE_END), first(AudioReport::PLAYBACK_END));
    }
}

class AudioPlayerFormatsTest : public AudioPlayerTest {};

TEST_F(AudioPlayerFormatsTest, EveryFormatPlaysToItsEndAtItsLength) {
    struct Format {
        const char* file;
        int rate;
        int channels;
        std::vector<std::string> codec_args;
    } formats[] = {
        {"sine.mp3", 44100, 2, {"-c:a", "libmp3lame"}},
        {"sine.flac", 48000, 1, {}},
        {"sine.ogg", 44100, 2, {"-c:a", "libvorbis"}},
        {"sine.wma", 44100, 2, {"-c:a", "wmav2"}},
        {"sine-v1.wma", 22050, 1, {"-c:a", "wmav1"}},
        {"sine.wav", 22050, 1, {}},
        {"sine.wv", 44100, 2, {"-c:a", "wavpack"}},
        {"sine.m4a", 44100, 2, {"-c:a", "aac"}},
        {"sine-alac.m4a", 44100, 2, {"-c:a", "alac"}},
        {"sine.tta", 44100, 2, {}},
        {"sine.opus", 48000, 2, {"-c:a", "libopus"}},
        {"sine.ac3", 48000, 2, {}},
        {"sine.mp2", 32000, 1, {}},
    };
    const double seconds = 0.5;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.file);
        std::string path =
            Sine(format.file, seconds, format.rate, format.channels, format.codec_args);
        Playback playback = PlayFileToEnd(path);
        ASSERT_EQ(playback.result, CascadeAudioPlayer::PLAYBACK_OK);
        ExpectOrderlyReports(playback.reports, CascadeAudioPlayer::PLAYBACK_OK);
        ASSERT_TRUE(playback.last_position_ms);
        ASSERT_GT(playback.sample_rate, 0u);
        // Encoders pad or trim a little: the file's length is what ffmpeg decodes.
        CapturedAudio reference = MeasureCapture(
            DecodeWithFfmpeg(d_ffmpeg, path, playback.sample_rate, playback.channels),
            playback.channels);
        long rate = static_cast<long>(playback.sample_rate);
        EXPECT_NEAR(static_cast<long>(*playback.last_position_ms),
                    static_cast<long>(reference.frames) * 1000 / rate,
                    DEVICE_BUFFER_FRAMES * 1000 / rate);
        EXPECT_NEAR(static_cast<long>(*playback.last_position_ms), seconds * 1000, 50);
        EXPECT_NEAR(static_cast<long>(playback.captured.audible_frames),
                    static_cast<long>(reference.audible_frames), DEVICE_BUFFER_FRAMES);
    }
}

}  // namespace
