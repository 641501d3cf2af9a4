#pragma once
// The audio player's insides, shared by its threads:
//  - the caller's thread queues, stops, pauses (cascade_audio_player.cpp);
//  - the decoding thread fills the ring (cascade_audio_player_decoding.cpp);
//  - SDL's audio callback empties it, sees each stream begin and end, and
//    counts the frames played (cascade_audio_player_playback.cpp);
//  - the notification thread reports to the client
//    (cascade_audio_player_notify.cpp).
// One mutex guards the shared state. The callback holds it only to copy out
// of the ring and never waits on a condition: when the ring is empty it plays
// silence. At most one stream is queued at a time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/audio/cascade_audio_player.h"
#include "platform/audio/cascade_audio_player_decoder.h"
#include "platform/audio/cascade_audio_player_device.h"
#include "platform/audio/cascade_audio_player_events.h"
#include "platform/core/byte_ring.h"
#include "platform/core/cascade_mutex.h"

struct CascadeAudioPlayer::Impl : AudioSampleSink {
    // Room for the events of a few streams, so that the callback never
    // allocates while it reports.
    static constexpr size_t EVENTS_RESERVED = 64;

    // The stream queued, from QueueStream until its playback end is queued.
    struct Queued {
        CascadeStream* stream = nullptr;  // null: none queued
        unsigned long id = 0;
        unsigned long flags = 0;
        bool decode_requested = false;  // waits for the decoding thread
        bool decoding = false;          // the decoding thread reads the stream
        bool decode_done = false;       // nothing more will be added to the ring
        CascadeAudioPlayer::PlaybackResult decode_result = CascadeAudioPlayer::PLAYBACK_OK;
        bool primed = false;  // the start buffer is full (or decoding ended): it may play
        bool began = false;   // its first samples reached the device
        uint64_t frames_played = 0;
        uint64_t frames_reported = 0;  // frames_played at the last position report
    };

    // The caller's thread.
    bool Open(Client* client) EXCLUDES(mutex);
    void Close() EXCLUDES(mutex);
    // Ends the decoding thread, the device's callback and the notification
    // thread (which first reports what is queued), in that order.
    void EndThreads() EXCLUDES(mutex);
    void Stop() EXCLUDES(mutex);
    // Clears the pause of a player whose stream ended while it was paused, so
    // that the next stream plays.
    void ClearPause() EXCLUDES(mutex);

    // SDL's audio thread.
    static void DeviceCallback(void* impl, Uint8* out, int bytes);
    void FillDevice(uint8_t* out, size_t bytes) EXCLUDES(mutex);

    // The decoding thread.
    void DecodeLoop();
    // Waits for a stream to decode and starts it; false when the player closes.
    bool TakeDecodeRequest(CascadeStream** stream, unsigned long* id, unsigned long* flags)
        EXCLUDES(mutex);
    void FinishDecoding(CascadeAudioPlayer::PlaybackResult result) EXCLUDES(mutex);
    // Moves `size` bytes into the ring, waiting for room; false when stopped.
    bool TakeSamples(const uint8_t* data, size_t size) override EXCLUDES(mutex);

    // The notification thread.
    void NotifyLoop();
    // Waits for events and moves them to `batch`; false when the player
    // closes and nothing is left to report.
    bool TakeEvents(std::vector<AudioEvent>* batch) EXCLUDES(mutex);

    void Report(AudioEvent event) REQUIRES(mutex);
    // Queues the position of the stream playing; a position not yet reported
    // is replaced, so a slow client cannot make the queue grow.
    void ReportPosition() REQUIRES(mutex);
    // Queues the end of playback of a stream whose every sample was played.
    void EndPlaybackIfDrained() REQUIRES(mutex);

    // Set by Open and Close on the caller's thread; the other threads read
    // them only while they run, between the two.
    Client* client = nullptr;
    AudioDevice device;
    size_t start_bytes = 0;      // the start buffer: what is decoded before a stream plays
    uint64_t position_step = 0;  // frames played between position reports
    bool open = false;
    std::thread decoding_thread;
    std::thread notify_thread;

    // Stop in progress: the stream's reads and FFmpeg's waits end at once,
    // the callback plays silence. Written under `mutex`, read anywhere.
    std::atomic<bool> abort{false};

    CascadeMutex mutex;
    std::condition_variable_any decode_wanted;   // a stream was queued, or closing
    std::condition_variable_any room_in_ring;    // the callback freed room, or abort
    std::condition_variable_any decoding_ended;  // the decoding thread let a stream go
    std::condition_variable_any events_waiting;  // something to report, or closing

    ByteRing ring GUARDED_BY(mutex);
    size_t room_wanted GUARDED_BY(mutex) = 0;  // the decoding thread waits for this much
    Queued queued GUARDED_BY(mutex);
    unsigned long last_id GUARDED_BY(mutex) = 0;
    bool paused GUARDED_BY(mutex) = false;
    unsigned short volume GUARDED_BY(mutex) = CascadeAudioPlayer::VOLUME_MAX;
    bool closing_decoder GUARDED_BY(mutex) = false;
    bool closing_notifier GUARDED_BY(mutex) = false;
    std::vector<AudioEvent> events GUARDED_BY(mutex);
};
