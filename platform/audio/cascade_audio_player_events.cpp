/*
 * Turns each queued event into one call on the client, choosing the operation by kind and passing
 * only the fields that kind fills in. It keeps no state and takes no lock, so the client runs on
 * the calling thread for as long as it likes.
 */
#include "platform/audio/cascade_audio_player_events.h"

void DeliverAudioEvent(const AudioEvent& event, CascadeAudioPlayer::Client& client,
                       const AudioOutputFormat& output) {
    switch (event.kind) {
        case AudioEvent::DECODE_BEGIN:
            client.OnAudioDecodeBegin(event.id, event.stream, event.flags);
            break;
        case AudioEvent::BUFFERING:
            client.OnAudioBuffering(event.id, event.amount, event.total);
            break;
        case AudioEvent::PLAYBACK_BEGIN: client.OnAudioPlaybackBegin(event.id); break;
        case AudioEvent::POSITION: {
            auto rate = static_cast<unsigned long>(output.sample_rate);
            // Widened before multiplying: where unsigned long has 32 bits, the product would
            // overflow after about 97 seconds at 44100 Hz. For example, 66150 frames at 44100 give
            // 1500 ms. The rate must not be zero, which an opened device guarantees.
            unsigned long position_ms = static_cast<unsigned long>(
                static_cast<unsigned long long>(event.amount) * 1000 / rate);
            client.OnVisualizeExecute(event.id, rate, position_ms, event.amount,
                                      static_cast<unsigned long>(output.channels));
            break;
        }
        case AudioEvent::DECODE_END:
            client.OnAudioDecodeEnd(event.id, event.stream, event.result, event.flags);
            break;
        case AudioEvent::PLAYBACK_END: client.OnAudioPlaybackEnd(event.id, event.result); break;
        case AudioEvent::PAUSED: client.OnPlaybackPause(); break;
        case AudioEvent::RESUMED: client.OnPlaybackResume(); break;
        case AudioEvent::STOPPED: client.OnPlaybackStop(); break;
    }
}
