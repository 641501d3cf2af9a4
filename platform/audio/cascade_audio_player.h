#pragma once
// The framework's audio player: decodes a queued stream (any CascadeStream:
// a file, an HTTP stream, memory) with FFmpeg and plays it through SDL's audio
// device, resampled to the device's rate and channel layout. What happens to
// the stream reaches the client on a notification thread of the player's own,
// never on the thread that called the player.
//
// Threads: the caller's (Open, QueueStream, Stop, Pause, Resume, the queries,
// SetVolume, Close; any one thread at a time), a decoding thread per player,
// SDL's audio callback, and the notification thread. No thread polls: each
// waits on a condition until there is something to do.

#include <memory>

#include "platform/core/cascade_stream.h"

class CascadeAudioPlayer {
  public:
    // How a playback ended, reported with OnAudioDecodeEnd and
    // OnAudioPlaybackEnd.
    enum PlaybackResult {
        PLAYBACK_OK = 0,                       // played to its end
        PLAYBACK_STOPPED = 1,                  // Stop (or Close) ended it
        PLAYBACK_UNKNOWN_ERROR = 2,            // anything not listed below
        PLAYBACK_UNSUPPORTED_SAMPLE_RATE = 4,  // the device cannot be fed this rate
        PLAYBACK_UNKNOWN_FORMAT = 10,          // no demuxer or decoder for the data
        PLAYBACK_STREAM_READ_ERROR = 12,       // the stream failed while it was read
        PLAYBACK_DEVICE_FAILURE = 14,          // the audio device failed while playing
        PLAYBACK_DEVICE_UNAVAILABLE = 15,      // no audio device could be opened
    };

    // A short run of the samples being played, for a visualisation.
    struct SampleSet {
        const short* samples;       // interleaved, signed 16-bit
        unsigned long frames;       // sample frames at `samples`
        unsigned long channels;     // samples per frame
        unsigned long sample_rate;  // frames per second
    };

    // What the player reports. Every operation has an empty default, so a
    // client overrides only what it needs. All are called on the player's
    // notification thread, one at a time, in the order the events happened.
    class Client {
      public:
        virtual ~Client() = default;
        // Decoding of stream `id` began; `stream` is the stream queued.
        virtual void OnAudioDecodeBegin(unsigned long id, CascadeStream* stream,
                                        unsigned long flags) {}
        // Before playback begins: `filled` of `total` bytes of the start buffer.
        virtual void OnAudioBuffering(unsigned long id, unsigned long filled, unsigned long total) {
        }
        // The first samples of stream `id` reached the device.
        virtual void OnAudioPlaybackBegin(unsigned long id) {}
        // Decoding of stream `id` ended (the player no longer reads `stream`).
        virtual void OnAudioDecodeEnd(unsigned long id, CascadeStream* stream,
                                      PlaybackResult result, unsigned long flags) {}
        // The last sample of stream `id` was played, or playback was stopped
        // or failed. After this the player no longer refers to the stream:
        // the client may delete it here.
        virtual void OnAudioPlaybackEnd(unsigned long id, PlaybackResult result) {}
        // Samples about to be played (at most about ten sets a second).
        virtual void OnVisualizePrepare(unsigned long id, SampleSet samples) {}
        // The playback position, at least ten times a second while playing:
        // `id`, the sample rate, the position in milliseconds from the start
        // of the stream, the frames played, and the channel count.
        virtual void OnVisualizeExecute(unsigned long id, unsigned long sample_rate,
                                        unsigned long position_ms, unsigned long frames,
                                        unsigned long channels) {}
        virtual void OnPlaybackPause() {}
        virtual void OnPlaybackResume() {}
        virtual void OnPlaybackStop() {}
    };

    // The volume scale of SetVolume: 0 is silent, VOLUME_MAX is the samples as
    // decoded (no gain above that).
    static constexpr unsigned short VOLUME_MAX = 100;

    CascadeAudioPlayer();
    // Close()s the player.
    ~CascadeAudioPlayer();
    CascadeAudioPlayer(const CascadeAudioPlayer&) = delete;
    CascadeAudioPlayer& operator=(const CascadeAudioPlayer&) = delete;

    // Opens the audio device (SDL; SDL_AUDIODRIVER chooses the driver, "disk"
    // and "dummy" serve tests) and starts the player's threads; `client`
    // (not owned) outlives the player or Close. False when no device could be
    // opened or the player is open already.
    bool Open(Client* client);
    // Starts playing `stream` (not owned: the caller keeps it alive until
    // OnAudioPlaybackEnd) as `codec` (the file-type table's codec name, a
    // hint; the data decides); `flags` is passed back with the decode
    // reports. A stream still playing is stopped first (its end is reported
    // before the new stream's begin). False when the player is not open or
    // `stream` is null; a stream that cannot be decoded is accepted and ends
    // at once with PLAYBACK_UNKNOWN_FORMAT or PLAYBACK_STREAM_READ_ERROR.
    bool QueueStream(CascadeStream* stream, const char* codec, unsigned long flags);
    // Ends the stream playing (reported with PLAYBACK_STOPPED) and empties
    // the device's buffer at once; a stream read that is waiting (an HTTP
    // stream) is interrupted. Returns when the player no longer reads it.
    void Stop();
    // Holds and continues playback; the position does not move while paused.
    void Pause();
    void Resume();
    // A stream queued and not ended, and not paused.
    bool IsPlaying() const;
    bool IsPaused() const;
    // No stream is playing (before the first, after an end).
    bool IsStopped() const;
    // 0..VOLUME_MAX; false (volume unchanged) for a larger value or when not open.
    bool SetVolume(unsigned short volume);
    // Stops, joins the player's threads and releases the device. The client
    // gets no report after this returns.
    void Close();

    // A text naming `result` ("OK", "Stopped", "Unknown audio format", ...).
    static const char* PlaybackResultToString(PlaybackResult result);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_impl;
};
