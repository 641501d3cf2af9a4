// The audio player end to end: real files made by ffmpeg, decoded by the
// player and played through SDL's disk driver, whose output is read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/cascade_audio_player.h"
#include "platform/core/cascade_file.h"
#include "platform/core/cascade_memory_stream.h"
#include "tests/platform/audio_recording_client.h"
#include "tests/platform/audio_test_files.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Result = CascadeAudioPlayer::PlaybackResult;

// The frames SDL asks for at a time: the granularity of what is played.
constexpr long DEVICE_BUFFER_FRAMES = 2048;
// Makes the disk driver run about nine times faster than real time.
constexpr int FAST_DISK_DELAY_MS = 5;

// What one playback produced.
struct Playback {
    // Empty when no end of the stream was reported.
    std::optional<Result> result;
    std::vector<AudioReport> reports;  // about the stream
    std::optional<unsigned long> last_position_ms;
    // Rate and channel count come from the position reports and stay 0 when there was none.
    unsigned long sample_rate = 0;
    unsigned long channels = 0;
    // Measured only when the channel count is known; otherwise left as constructed.
    CapturedAudio captured;
};

// Base of the player tests: it makes sine files with ffmpeg in a temporary directory and can play
// a stream to its end while SDL's disk driver writes the output to a file. Tests that need to act
// during playback use AudioPlayerControlTest instead.
class AudioPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d_ffmpeg = FindOnPath("ffmpeg");
        // Skipping in SetUp() keeps the test body from running, so a machine without ffmpeg
        // reports these tests as skipped, not failed.
        if (d_ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // A 440 Hz sine file `name`, made by ffmpeg with `codec_args`.
    std::string Sine(const std::string& name, double seconds, int rate = 44100, int channels = 2,
                     const std::vector<std::string>& codec_args = {}) {
        std::string path = d_dir / name;
        // A failure is recorded, but the path is returned all the same; the caller then fails when
        // it reads the file.
        EXPECT_TRUE(MakeSineFile(d_ffmpeg, path, seconds, rate, channels, codec_args)) << name;
        return path;
    }

    // Plays `stream` alone on a fresh player capturing to the disk, to its end.
    Playback PlayToEnd(CascadeStream* stream,
                       unsigned short volume = CascadeAudioPlayer::VOLUME_MAX) {
        std::string raw = d_dir / "played.raw";
        // Declared outside the block below, so that it outlives the player that reports to it.
        RecordingClient client;
        Playback playback;
        {
            // The capture has to exist before the player opens its device. At the end of the block
            // the player is destroyed first and the capture after it, and only then is the raw
            // file read.
            DiskAudioCapture capture(raw, FAST_DISK_DELAY_MS);
            CascadeAudioPlayer player;
            EXPECT_TRUE(player.Open(&client));
            EXPECT_TRUE(player.SetVolume(volume));
            // The same "MP3" is passed whatever the stream holds. The formats test plays FLAC, WAV
            // and others through here, so the player must tell the format from the data.
            EXPECT_TRUE(player.QueueStream(stream, "MP3", 3));
            // Each call uses a fresh player, which numbers its streams from 1.
            playback.result = client.WaitForEnd(1);
        }
        playback.reports = client.Reports();
        playback.last_position_ms = client.LastPositionMs(1);
        // The last position report wins.
        for (const AudioReport& report : playback.reports) {
            if (report.kind != AudioReport::POSITION) continue;
            playback.sample_rate = report.sample_rate;
            playback.channels = report.channels;
        }
        if (playback.channels > 0)
            playback.captured = MeasureCapture(read_file(raw), playback.channels);
        return playback;
    }

    // The stream may be a local, as PlayToEnd() returns only after its player is gone.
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
        // Reports about other streams are dropped, so that the positions compared below are places
        // within the life of stream 1.
        if (report.id == 1) kinds.push_back(report.kind);
    }
    auto count = [&](AudioReport::Kind kind) {
        return std::count(kinds.begin(), kinds.end(), kind);
    };
    auto first = [&](AudioReport::Kind kind) {
        // A kind that never came gives kinds.size(), past every real position. In the EXPECT_LT
        // checks below a missing left side therefore fails, while a missing right side would pass.
        return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin();
    };
    // Guards front() and back() below. In a helper, ASSERT leaves only the helper, and the calling
    // test goes on.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), AudioReport::DECODE_BEGIN);
    EXPECT_EQ(kinds.back(), AudioReport::PLAYBACK_END);
    EXPECT_EQ(count(AudioReport::DECODE_BEGIN), 1);
    // Holds for failed and stopped streams too: decoding that began is also reported as ended,
    // once.
    EXPECT_EQ(count(AudioReport::DECODE_END), 1);
    EXPECT_EQ(count(AudioReport::PLAYBACK_END), 1);
    // A stream that failed or was stopped may never have reached the device, so the steps of
    // playing are required only after a full playback.
    if (result == CascadeAudioPlayer::PLAYBACK_OK) {
        EXPECT_EQ(count(AudioReport::PLAYBACK_BEGIN), 1);
        EXPECT_LT(first(AudioReport::BUFFERING), first(AudioReport::PLAYBACK_BEGIN));
        EXPECT_LT(first(AudioReport::PLAYBACK_BEGIN), first(AudioReport::POSITION));
        // The decoder runs ahead of the device, so it is done before the last sound has been
        // played.
        EXPECT_LT(first(AudioReport::DECODE_END), first(AudioReport::PLAYBACK_END));
    }
}

class AudioPlayerFormatsTest : public AudioPlayerTest {};

TEST_F(AudioPlayerFormatsTest, EveryFormatPlaysToItsEndAtItsLength) {
    struct Format {
        const char* file;
        int rate;
        int channels;
        // Left empty, ffmpeg chooses the codec by the file name's extension.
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
        // Both values are needed below: the position is dereferenced and the rate is a divisor.
        ASSERT_TRUE(playback.last_position_ms);
        ASSERT_GT(playback.sample_rate, 0u);
        // Encoders pad or trim a little: the file's length is what ffmpeg decodes.
        CapturedAudio reference = MeasureCapture(
            DecodeWithFfmpeg(d_ffmpeg, path, playback.sample_rate, playback.channels),
            playback.channels);
        long rate = static_cast<long>(playback.sample_rate);
        // The position may be off by one device buffer: 2048 * 1000 / 44100 = 46 ms at 44100 Hz,
        // and 92 ms at 22050 Hz.
        EXPECT_NEAR(static_cast<long>(*playback.last_position_ms),
                    static_cast<long>(reference.frames) * 1000 / rate,
                    DEVICE_BUFFER_FRAMES * 1000 / rate);
        // A second check that does not lean on ffmpeg's decoding: 450 to 550 ms for the half
        // second asked for.
        EXPECT_NEAR(static_cast<long>(*playback.last_position_ms), seconds * 1000, 50);
        // The position is only what the player claims. This counts the sound that reached the
        // device, again to within one buffer.
        EXPECT_NEAR(static_cast<long>(playback.captured.audible_frames),
                    static_cast<long>(reference.audible_frames), DEVICE_BUFFER_FRAMES);
    }
}

class AudioPlayerErrorsTest : public AudioPlayerTest {};

TEST_F(AudioPlayerErrorsTest, BadDataEndsWithAClearResult) {
    std::string mp3 = read_file(Sine("whole.mp3", 0.5));
    std::string flac = read_file(Sine("whole.flac", 0.5));
    std::string m4a = read_file(Sine("whole.m4a", 0.5, 44100, 2, {"-c:a", "aac"}));
    // The damage covers the bytes from one third to one half, so there is good data both before
    // and after it. The values follow from the index, so each run damages the file in the same
    // way; byte 100, for one, would become 700 mod 256 = 188.
    std::string damaged = mp3;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 2; ++i)
        damaged[i] = static_cast<char>(i * 7);
    std::string text;
    while (text.size() < 20000) text += "These bytes are a letter, not a song. ";
    struct Case {
        const char* name;
        std::string bytes;
        // ScriptedStream::NEVER leaves the reads working. Half the size fails in the middle of the
        // song, and 20 fails before the headers are through.
        uint64_t fail_at;                // where reads start to fail
        std::optional<Result> expected;  // nullopt: any result, as long as it ends
    } cases[] = {
        {"not audio", text, ScriptedStream::NEVER, CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT},
        {"empty", "", ScriptedStream::NEVER, CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT},
        {"truncated mp3", mp3.substr(0, mp3.size() / 2), ScriptedStream::NEVER, std::nullopt},
        {"truncated flac", flac.substr(0, flac.size() / 2), ScriptedStream::NEVER, std::nullopt},
        {"truncated m4a", m4a.substr(0, m4a.size() / 2), ScriptedStream::NEVER, std::nullopt},
        {"damaged mp3", damaged, ScriptedStream::NEVER, std::nullopt},
        {"connection dropped", flac, flac.size() / 2,
         CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR},
        {"connection dropped in the headers", flac, 20,
         CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStream stream(c.bytes);
        stream.FailAt(c.fail_at);
        Playback playback = PlayToEnd(&stream);
        // Even where any result will do, one has to come: a player that hung on bad data would
        // fail here.
        ASSERT_TRUE(playback.result) << "no end reported";
        if (c.expected) {
            EXPECT_EQ(*playback.result, *c.expected);
        }
        // The order is checked with the result that came, so a damaged file that still plays
        // through must also show the steps of a full playback.
        ExpectOrderlyReports(playback.reports, *playback.result);
    }
}

class AudioPlayerStreamsTest : public AudioPlayerTest {};

TEST_F(AudioPlayerStreamsTest, MemoryAndUnseekableStreamsPlayToTheirEnd) {
    const double seconds = 0.4;
    for (const char* file : {"sine.mp3", "sine.flac", "sine.ogg", "sine.wav", "sine.wv"}) {
        // The bytes are kept in this variable until all three streams have been played.
        std::string bytes = read_file(Sine(file, seconds));
        CascadeMemoryStream memory;
        ASSERT_TRUE(memory.AttachMemory(bytes.data(), bytes.size()));
        // Each restriction gets a stream of its own, since it is a setting of the stream and would
        // otherwise carry over to the next case.
        ScriptedStream unseekable(bytes);
        unseekable.HideLength();
        ScriptedStream in_place(bytes);
        in_place.SeekOnlyInPlace();
        struct {
            const char* name;
            CascadeStream* stream;
        } streams[] = {{"in memory", &memory},
                       {"of unknown length", &unseekable},
                       {"seeking only in place, as over HTTP", &in_place}};
        for (const auto& [name, stream] : streams) {
            SCOPED_TRACE(std::string(file) + " " + name);
            Playback playback = PlayToEnd(stream);
            EXPECT_EQ(playback.result, CascadeAudioPlayer::PLAYBACK_OK);
            ASSERT_TRUE(playback.last_position_ms);
            // A stream cut short or played twice would miss the range of 350 to 450 ms.
            EXPECT_NEAR(static_cast<long>(*playback.last_position_ms), seconds * 1000, 50);
        }
    }
}

TEST_F(AudioPlayerStreamsTest, VolumeScalesTheSamplesAndZeroIsSilence) {
    std::string path = Sine("sine.flac", 0.3);
    int full_peak = 0;
    // Full volume has to come first: its peak is what the other two are measured against.
    for (unsigned short volume : {CascadeAudioPlayer::VOLUME_MAX, static_cast<unsigned short>(50),
                                  static_cast<unsigned short>(0)}) {
        SCOPED_TRACE(volume);
        // Opened anew for each volume, because the playback before has read its stream to the end.
        CascadeFileStream stream;
        ASSERT_TRUE(stream.Open(path.c_str()));
        Playback playback = PlayToEnd(&stream, volume);
        ASSERT_EQ(playback.result, CascadeAudioPlayer::PLAYBACK_OK);
        // Silence is still played: at volume 0 the device must receive frames, just with nothing
        // in them.
        ASSERT_GT(playback.captured.frames, 0u);
        if (volume == CascadeAudioPlayer::VOLUME_MAX) full_peak = playback.captured.peak;
        // Multiplying before dividing keeps the integer division from losing the fraction. A full
        // peak of 10000 allows an error of 10000 / 50 + 1 = 201; at volume 0 the expected peak is
        // 0 and the error allowed is the same.
        EXPECT_NEAR(playback.captured.peak, full_peak * volume / CascadeAudioPlayer::VOLUME_MAX,
                    full_peak / 50 + 1);
    }
    // Without this, a player that put out nothing but silence would pass, since 0 scales to 0.
    EXPECT_GT(full_peak, 1000);
}

// For tests that pause, stop or queue during playback. The player is a member and the capture runs
// without the fast delay, so there is time to act while a song of one second plays.
class AudioPlayerControlTest : public AudioPlayerTest {
  protected:
    // Opens `d_player`, capturing in real time to played.raw.
    void OpenPlayer() {
        // The capture is made before Open(), as in PlayToEnd(), so that the device opened next
        // writes to the file.
        d_capture = std::make_unique<DiskAudioCapture>(d_dir / "played.raw");
        ASSERT_TRUE(d_player.Open(&d_client));
    }
    // Runs after a failed assertion too, and closes the player while the client and the capture
    // still exist. A test may have closed it already, as a second Close() is allowed.
    void TearDown() override { d_player.Close(); }

    bool WaitForBegin(unsigned long id) {
        return d_client.WaitFor([id](const AudioReport& r) {
            // Both kind and number are compared, as the client also keeps the reports of streams
            // played earlier.
            return r.kind == AudioReport::PLAYBACK_BEGIN && r.id == id;
        });
    }

    // Members are destroyed in reverse order, so the client declared first outlives the player
    // that reports to it.
    RecordingClient d_client;
    std::unique_ptr<DiskAudioCapture> d_capture;
    CascadeAudioPlayer d_player;
};

TEST_F(AudioPlayerControlTest, StopEndsPlaybackPromptlyAndDropsTheBuffer) {
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(Sine("long.mp3", 1.0).c_str()));
    OpenPlayer();
    ASSERT_TRUE(d_player.QueueStream(&stream, "MP3", 3));
    // Waiting for the start makes sure that Stop() meets a stream being played and not one still
    // being decoded.
    ASSERT_TRUE(WaitForBegin(1));
    EXPECT_TRUE(d_player.IsPlaying());
    auto before = std::chrono::steady_clock::now();
    d_player.Stop();
    // Well under the song's one second, so a Stop() that waited for the song to end would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_TRUE(d_player.IsStopped());
    EXPECT_FALSE(d_player.IsPlaying());
    EXPECT_EQ(d_client.WaitForEnd(1), CascadeAudioPlayer::PLAYBACK_STOPPED);
    ASSERT_TRUE(d_client.WaitFor([](const AudioReport& r) { return r.kind == AudioReport::STOP; }));
    // Nothing of the stream plays after the stop.
    std::this_thread::sleep_for(100ms);
    // The song lasts 1000 ms, so a last position below 700 shows that the rest was dropped.
    EXPECT_LT(*d_client.LastPositionMs(1), 700u);
    d_player.Stop();  // nothing left to stop
    // The second Stop() must not report the end of the same stream again.
    EXPECT_EQ(d_client.Reports(AudioReport::PLAYBACK_END, 1).size(), 1u);
    ExpectOrderlyReports(d_client.Reports(), CascadeAudioPlayer::PLAYBACK_STOPPED);
}

TEST_F(AudioPlayerControlTest, StopInterruptsAStalledReadAndLetsTheStreamGo) {
    std::string bytes = read_file(Sine("sine.mp3", 1.0));
    OpenPlayer();
    unsigned long id = 0;
    // A stall at 0 blocks the player before it has any data, one at half the size while it is
    // decoding the song.
    for (uint64_t stall_at : {uint64_t{0}, uint64_t{bytes.size() / 2}}) {
        SCOPED_TRACE(stall_at);
        ScriptedStream stream(bytes);
        stream.StallAt(stall_at);
        ASSERT_TRUE(d_player.QueueStream(&stream, "MP3", 3));
        // The player stays open between the rounds, so the second stream is number 2.
        ++id;
        // Without this wait, Stop() might come before the read that it is meant to interrupt.
        ASSERT_TRUE(stream.WaitUntilStalled());
        auto before = std::chrono::steady_clock::now();
        d_player.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
        // The stream is destroyed at the end of this round, so no read may still be running in it
        // once Stop() has returned.
        EXPECT_EQ(stream.ActiveReads(), 0);
        EXPECT_EQ(d_client.WaitForEnd(id), CascadeAudioPlayer::PLAYBACK_STOPPED);
        std::this_thread::sleep_for(50ms);
        // The pause before this gives a late read time to show itself.
        EXPECT_EQ(stream.ReadsAfterInterrupt(), 0);
    }
}

TEST_F(AudioPlayerControlTest, PauseFreezesThePositionAndResumeContinuesToTheEnd) {
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(Sine("sine.ogg", 1.0, 44100, 2, {"-c:a", "libvorbis"}).c_str()));
    OpenPlayer();
    ASSERT_TRUE(d_player.QueueStream(&stream, "OGG", 3));
    // Pausing only after 200 ms have been played leaves position reports on both sides of the
    // pause.
    ASSERT_TRUE(d_client.WaitFor([](const AudioReport& r) {
        return r.kind == AudioReport::POSITION && r.position_ms >= 200;
    }));
    d_player.Pause();
    EXPECT_TRUE(d_player.IsPaused());
    EXPECT_FALSE(d_player.IsPlaying());
    EXPECT_FALSE(d_player.IsStopped());
    // Lets reports already under way arrive before they are counted; from then on the count must
    // stand still.
    std::this_thread::sleep_for(100ms);
    size_t reports_when_paused = d_client.Reports().size();
    unsigned long paused_at = *d_client.LastPositionMs(1);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(d_client.Reports().size(), reports_when_paused);
    EXPECT_EQ(*d_client.LastPositionMs(1), paused_at);
    // Shows that the song was paused well before its end, so there is something left to resume.
    EXPECT_LT(paused_at, 700u);
    d_player.Resume();
    EXPECT_TRUE(d_player.IsPlaying());
    EXPECT_EQ(d_client.WaitForEnd(1), CascadeAudioPlayer::PLAYBACK_OK);
    // The full length is reached in spite of the pause, so the position neither skipped the paused
    // time nor started again.
    EXPECT_NEAR(static_cast<long>(*d_client.LastPositionMs(1)), 1000, 50);
    EXPECT_TRUE(d_player.IsStopped());
    std::vector<AudioReport> reports = d_client.Reports();
    auto kind_at = [&](AudioReport::Kind kind) {
        return std::find_if(reports.begin(), reports.end(),
                            [kind](const AudioReport& r) { return r.kind == kind; }) -
               reports.begin();
    };
    EXPECT_LT(kind_at(AudioReport::PAUSE), kind_at(AudioReport::RESUME));
    // At least ten position reports a second while the position moved.
    std::vector<AudioReport> positions = d_client.Reports(AudioReport::POSITION, 1);
    // The two sleeps during the pause, 100 and 400 ms, are taken off. If the reports span 1.3
    // seconds, 0.8 of them were playing, and at least 8 reports are needed.
    double playing_seconds =
        std::chrono::duration<double>(positions.back().when - positions.front().when).count() - 0.5;
    EXPECT_GE(static_cast<double>(positions.size()), 10 * playing_seconds);
    ExpectOrderlyReports(reports, CascadeAudioPlayer::PLAYBACK_OK);
}

TEST_F(AudioPlayerControlTest, StreamsQueuedOneAfterTheOtherEndOnceInOrderWithoutAGap) {
    std::string first = Sine("first.flac", 0.3);
    std::string second = Sine("second.mp3", 0.3);
    OpenPlayer();
    for (unsigned long id : {1ul, 2ul}) {
        // The stream lives for one round only, so its end is awaited before the next one is made.
        CascadeFileStream stream;
        ASSERT_TRUE(stream.Open((id == 1 ? first : second).c_str()));
        ASSERT_TRUE(d_player.QueueStream(&stream, "FLAC", id));
        ASSERT_EQ(d_client.WaitForEnd(id), CascadeAudioPlayer::PLAYBACK_OK);
    }
    // Closing ends the output to the file, which is read below.
    d_player.Close();
    std::vector<AudioReport> reports = d_client.Reports();
    std::vector<unsigned long> ends;
    size_t first_end = 0;
    size_t second_begin = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        // Collects the ends in the order they came, so the comparison below catches a wrong order
        // as well as a repeated end.
        if (reports[i].kind != AudioReport::PLAYBACK_END) continue;
        ends.push_back(reports[i].id);
        if (reports[i].id == 1) first_end = i;
    }
    for (size_t i = 0; i < reports.size(); ++i) {
        if (reports[i].kind == AudioReport::DECODE_BEGIN && reports[i].id == 2) second_begin = i;
    }
    // The second song's decoding starts only after the end of the first was reported, because the
    // loop waits for that end before queueing.
    EXPECT_LT(first_end, second_begin);
    EXPECT_EQ(ends, (std::vector<unsigned long>{1, 2}));
    // Both files were made with the default two channels, which is what the capture is measured
    // with.
    CapturedAudio captured = MeasureCapture(read_file(d_dir / "played.raw"), 2);
    // Two songs of 0.3 seconds at 44100 Hz are 26460 frames; four device buffers, 8192 frames, may
    // be missing or added.
    EXPECT_NEAR(static_cast<long>(captured.audible_frames), 2 * 0.3 * 44100,
                4 * DEVICE_BUFFER_FRAMES);
    // The device kept running and the second song filled the buffer at once:
    // the silence between the songs is at most about one device buffer.
    EXPECT_LT(captured.longest_gap, static_cast<size_t>(2 * DEVICE_BUFFER_FRAMES));
}

TEST_F(AudioPlayerControlTest, QueueingWhilePlayingStopsTheStreamPlayingFirst) {
    CascadeFileStream first;
    CascadeFileStream second;
    ASSERT_TRUE(first.Open(Sine("first.wav", 1.0).c_str()));
    ASSERT_TRUE(second.Open(Sine("second.wav", 0.3).c_str()));
    OpenPlayer();
    ASSERT_TRUE(d_player.QueueStream(&first, "WAV", 0));
    ASSERT_TRUE(WaitForBegin(1));
    // No Stop() comes before this: queueing itself has to end the first stream.
    ASSERT_TRUE(d_player.QueueStream(&second, "WAV", 0));
    EXPECT_EQ(d_client.WaitForEnd(2), CascadeAudioPlayer::PLAYBACK_OK);
    std::vector<AudioReport> reports = d_client.Reports();
    auto index_of = [&](AudioReport::Kind kind, unsigned long id) {
        return std::find_if(reports.begin(), reports.end(),
                            [&](const AudioReport& r) { return r.kind == kind && r.id == id; }) -
               reports.begin();
    };
    EXPECT_EQ(reports[index_of(AudioReport::PLAYBACK_END, 1)].result,
              CascadeAudioPlayer::PLAYBACK_STOPPED);
    // The first stream is reported as ended before decoding of the second begins, so a client
    // never has two streams open at once.
    EXPECT_LT(index_of(AudioReport::PLAYBACK_END, 1), index_of(AudioReport::DECODE_BEGIN, 2));
}

TEST_F(AudioPlayerControlTest, CloseWithAStreamPlayingReportsItsEndAndReturnsPromptly) {
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(Sine("sine.flac", 1.0).c_str()));
    OpenPlayer();
    ASSERT_TRUE(d_player.QueueStream(&stream, "FLAC", 3));
    ASSERT_TRUE(WaitForBegin(1));
    auto before = std::chrono::steady_clock::now();
    d_player.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    // Reported before Close returned, and nothing after.
    std::vector<AudioReport> ends = d_client.Reports(AudioReport::PLAYBACK_END, 1);
    // Guards the access to ends[0], and shows that closing reports the end exactly once.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].result, CascadeAudioPlayer::PLAYBACK_STOPPED);
    size_t reports = d_client.Reports().size();
    std::this_thread::sleep_for(100ms);
    // Once Close() has returned the client may be destroyed, so no report may follow.
    EXPECT_EQ(d_client.Reports().size(), reports);
    EXPECT_TRUE(d_player.IsStopped());
}

class AudioPlayerApiTest : public AudioPlayerTest {};

TEST_F(AudioPlayerApiTest, RefusesWhatItCannotDo) {
    DiskAudioCapture capture(d_dir / "played.raw");
    RecordingClient client;
    CascadeAudioPlayer player;
    // Still without data here: the refusals below must not depend on what the stream holds.
    CascadeMemoryStream stream;
    EXPECT_FALSE(player.QueueStream(&stream, "MP3", 3)) << "not open";
    EXPECT_FALSE(player.SetVolume(10)) << "not open";
    EXPECT_FALSE(player.Open(nullptr));
    EXPECT_TRUE(player.IsStopped());
    ASSERT_TRUE(player.Open(&client));
    EXPECT_FALSE(player.Open(&client)) << "open already";
    EXPECT_FALSE(player.QueueStream(nullptr, "MP3", 3));
    // A volume above the maximum is refused, not cut down to it.
    EXPECT_FALSE(player.SetVolume(CascadeAudioPlayer::VOLUME_MAX + 1));
    EXPECT_TRUE(player.SetVolume(CascadeAudioPlayer::VOLUME_MAX));
    // Nothing to act on: no report, no change.
    player.Pause();
    player.Resume();
    player.Stop();
    EXPECT_TRUE(player.IsStopped());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(player.IsPlaying());
    player.Close();
    // Closing a closed player does nothing.
    player.Close();
    // Neither the refused calls nor those with nothing to act on may have reached the client.
    EXPECT_TRUE(client.Reports().empty());
    // Opened again, it counts streams from 1 again.
    ASSERT_TRUE(player.Open(&client));
    std::string bytes = read_file(Sine("sine.wav", 0.1));
    ASSERT_TRUE(stream.AttachMemory(bytes.data(), bytes.size()));
    // Waiting for number 1 below shows that the count began afresh with the second Open().
    ASSERT_TRUE(player.QueueStream(&stream, "WAV", 3));
    EXPECT_EQ(client.WaitForEnd(1), CascadeAudioPlayer::PLAYBACK_OK);
}

TEST(AudioPlayerResultTest, EveryResultHasAText) {
    struct Case {
        // Kept as int, so that the table can also hold 3 and 99, which stand for no result and
        // must still give a text.
        int result;
        const char* text;
    } cases[] = {
        {CascadeAudioPlayer::PLAYBACK_OK, "OK"},
        {CascadeAudioPlayer::PLAYBACK_STOPPED, "Stopped"},
        {CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR, "Unknown playback error"},
        {CascadeAudioPlayer::PLAYBACK_UNSUPPORTED_SAMPLE_RATE, "Unsupported sample rate"},
        {CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT, "Unknown audio format"},
        {CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR, "Error reading stream"},
        {CascadeAudioPlayer::PLAYBACK_DEVICE_FAILURE, "Audio device failure"},
        {CascadeAudioPlayer::PLAYBACK_DEVICE_UNAVAILABLE, "Audio device unavailable"},
        {3, "Unknown result"},
        {99, "Unknown result"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CascadeAudioPlayer::PlaybackResultToString(static_cast<Result>(c.result)),
                     c.text);
    }
}

}  // namespace
