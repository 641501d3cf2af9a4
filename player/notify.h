#pragma once
// The audio player's client: holds the stream of the song playing and deletes
// it when its playback ends, records the result for the status bar, forwards
// the position to the track time and tells the player thread that the song
// is over.

#include <atomic>

#include "app/lirava.h"
#include "platform/audio/cascade_audio_player.h"

class LiravaNotify : public CascadeAudioPlayer::Client {
  public:
    // Reports to `app`, which outlives the client.
    explicit LiravaNotify(LiravaApp& app) : d_app(app) {}
    // Deletes a stream whose end was never reported.
    ~LiravaNotify() override;

    // Takes `stream` (owned from here until its playback ends) with its id;
    // the playback is not over. Called by the player thread before it queues
    // the stream.
    void set_stream(CascadeStream* stream, unsigned long id);
    // Gives back the stream handed over last when the audio player refused
    // it (no end will be reported); the caller deletes it.
    CascadeStream* take_back_stream();
    // 1 once the end of the playback was reported.
    long is_playback_over() const { return d_playback_over.load(); }

    void OnAudioBuffering(unsigned long id, unsigned long filled, unsigned long total) override;
    void OnAudioPlaybackBegin(unsigned long id) override;
    // Records the result, deletes the stream and wakes the player thread.
    void OnAudioPlaybackEnd(unsigned long id, CascadeAudioPlayer::PlaybackResult result) override;
    // Passes the position to the application's track time.
    void OnVisualizeExecute(unsigned long id, unsigned long sample_rate, unsigned long position_ms,
                            unsigned long frames, unsigned long channels) override;

  private:
    LiravaApp& d_app;
    // Written by the player thread before queueing, then by the notification
    // thread; never by both at once (the audio player reports only on a
    // queued stream).
    std::atomic<CascadeStream*> d_stream{nullptr};
    std::atomic<unsigned long> d_stream_id{0};
    std::atomic<long> d_playback_over{0};
};
