#pragma once
// An audio player client for tests: records every report with the time it
// came, and lets the test wait for one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/cascade_audio_player.h"

struct AudioReport {
    enum Kind {
        DECODE_BEGIN,
        BUFFERING,
        PLAYBACK_BEGIN,
        POSITION,
        DECODE_END,
        PLAYBACK_END,
        PAUSE,
        RESUME,
        STOP,
    };
    Kind kind;
    unsigned long id = 0;
    CascadeAudioPlayer::PlaybackResult result = CascadeAudioPlayer::PLAYBACK_OK;
    unsigned long position_ms = 0;  // POSITION
    unsigned long sample_rate = 0;  // POSITION
    unsigned long channels = 0;     // POSITION
    std::chrono::steady_clock::time_point when{};
};

class RecordingClient : public CascadeAudioPlayer::Client {
  public:
    // Generous: only catches hangs.
    static constexpr std::chrono::seconds TIMEOUT{10};

    void OnAudioDecodeBegin(unsigned long id, CascadeStream*, unsigned long) override;
    void OnAudioBuffering(unsigned long id, unsigned long filled, unsigned long total) override;
    void OnAudioPlaybackBegin(unsigned long id) override;
    void OnAudioDecodeEnd(unsigned long id, CascadeStream*,
                          CascadeAudioPlayer::PlaybackResult result, unsigned long) override;
    void OnAudioPlaybackEnd(unsigned long id, CascadeAudioPlayer::PlaybackResult result) override;
    void OnVisualizeExecute(unsigned long id, unsigned long sample_rate, unsigned long position_ms,
                            unsigned long frames, unsigned long channels) override;
    void OnPlaybackPause() override;
    void OnPlaybackResume() override;
    void OnPlaybackStop() override;

    // Waits until a report matches `match`; false after `timeout`.
    bool WaitFor(const std::function<bool(const AudioReport&)>& match,
                 std::chrono::milliseconds timeout = TIMEOUT);
    // Waits for the playback end of stream `id`; its result, or nullopt after `timeout`.
    std::optional<CascadeAudioPlayer::PlaybackResult> WaitForEnd(
        unsigned long id, std::chrono::milliseconds timeout = TIMEOUT);
    std::vector<AudioReport> Reports() const;
    // Reports of `kind` about stream `id`.
    std::vector<AudioReport> Reports(AudioReport::Kind kind, unsigned long id) const;
    // The last position reported for stream `id`; nullopt when none was.
    std::optional<unsigned long> LastPositionMs(unsigned long id) const;

  private:
    void Add(AudioReport report);

    mutable std::mutex d_mutex;
    std::condition_variable d_added;
    std::vector<AudioReport> d_reports;  // guarded by d_mutex
};
