#pragma once
// What the audio player's threads report, queued for its notification thread
// in the order it happened and delivered there to the client.

#include "platform/audio/cascade_audio_player.h"
#include "platform/audio/cascade_audio_player_device.h"

struct AudioEvent {
    enum Kind {
        DECODE_BEGIN,    // id, stream, flags
        BUFFERING,       // id, amount (bytes filled), total (bytes of the start buffer)
        PLAYBACK_BEGIN,  // id
        POSITION,        // id, amount (frames played)
        DECODE_END,      // id, stream, result, flags
        PLAYBACK_END,    // id, result
        PAUSED,
        RESUMED,
        STOPPED,
    };

    Kind kind;
    unsigned long id = 0;
    CascadeStream* stream = nullptr;
    unsigned long flags = 0;
    CascadeAudioPlayer::PlaybackResult result = CascadeAudioPlayer::PLAYBACK_OK;
    unsigned long amount = 0;
    unsigned long total = 0;
};

// Calls the `client` operation for `event`; positions are counted in frames
// of `output`.
void DeliverAudioEvent(const AudioEvent& event, CascadeAudioPlayer::Client& client,
                       const AudioOutputFormat& output);
