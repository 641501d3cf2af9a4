// The audio player's decoding thread: decodes the stream queued into the ring,
// waiting on a condition while the ring is full.

#include <algorithm>
#include <cstdio>

#include "diag/log.h"
#include "platform/audio/cascade_audio_player_impl.h"

// Runs one request at a time until TakeDecodeRequest returns false. Impl itself is the sink, so
// samples come back through TakeSamples on this same thread. FinishDecoding follows failures too,
// so the stream is let go however decoding ended.
void CascadeAudioPlayer::Impl::DecodeLoop() {
    CascadeStream* stream;
    unsigned long id;
    unsigned long flags;
    while (TakeDecodeRequest(&stream, &id, &flags)) {
        PlaybackResult result = DecodeAudioStream(stream, device.format(), abort, *this);
        if (result != PLAYBACK_OK && result != PLAYBACK_STOPPED) {
            LIRAVA_LOG(audio_domain, LOG_ALWAYS, "Audio player: stream %lu: %s\n", id,
                       PlaybackResultToString(result));
        }
        FinishDecoding(result);
    }
}

bool CascadeAudioPlayer::Impl::TakeDecodeRequest(CascadeStream** stream, unsigned long* id,
                                                 unsigned long* flags) {
    CascadeLock lock(mutex);
    while (!queued.decode_requested && !closing_decoder) decode_wanted.wait(mutex);
    // Tested before the request is taken, so a stream still waiting when the player closes is
    // dropped undecoded.
    if (closing_decoder) return false;
    queued.decode_requested = false;
    queued.decoding = true;
    *stream = queued.stream;
    *id = queued.id;
    *flags = queued.flags;
    Report(AudioEvent{
        .kind = AudioEvent::DECODE_BEGIN, .id = *id, .stream = *stream, .flags = *flags});
    Report(AudioEvent{.kind = AudioEvent::BUFFERING, .id = *id, .amount = 0, .total = start_bytes});
    return true;
}

void CascadeAudioPlayer::Impl::FinishDecoding(PlaybackResult result) {
    CascadeLock lock(mutex);
    // A stop can arrive after the decoder has returned; it then overrides the decoder's result.
    if (abort.load()) result = PLAYBACK_STOPPED;
    queued.decoding = false;
    queued.decode_done = true;
    queued.decode_result = result;
    // A stream shorter than the start buffer never fills it, so the end of decoding is what lets
    // it play.
    queued.primed = true;
    Report(AudioEvent{.kind = AudioEvent::DECODE_END,
                      .id = queued.id,
                      .stream = queued.stream,
                      .flags = queued.flags,
                      .result = result});
    // The callback may have emptied the ring before decode_done was set, or nothing was decoded;
    // playback then ends here. This comes after DECODE_END is reported because it clears queued.
    EndPlaybackIfDrained();
    decoding_ended.notify_all();
}

bool CascadeAudioPlayer::Impl::TakeSamples(const uint8_t* data, size_t size) {
    while (size > 0) {
        CascadeLock lock(mutex);
        // A full ring is refilled half at a time, so the callback wakes this
        // thread about twice per ring's length of audio, not once per buffer.
        size_t half = ring.capacity() / 2;
        // With 100 bytes free in a 1000-byte ring, a 200-byte piece waits until 500 are free. A
        // 700-byte piece also needs only 500, and the loop writes the rest in a later round.
        if (ring.free() < std::min(size, half)) {
            room_wanted = half;
            while (ring.free() < half && !abort.load()) room_in_ring.wait(mutex);
            room_wanted = 0;
        }
        if (abort.load()) return false;
        size_t written = ring.WriteSome(data, size);
        data += written;
        size -= written;
        if (!queued.primed) {
            queued.primed = ring.size() >= start_bytes;
            // The amount is capped at start_bytes, so progress never exceeds its total when a
            // piece overshoots.
            Report(AudioEvent{.kind = AudioEvent::BUFFERING,
                              .id = queued.id,
                              .amount = std::min(ring.size(), start_bytes),
                              .total = start_bytes});
        }
    }
    return true;
}
