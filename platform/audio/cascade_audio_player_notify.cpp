// The audio player's notification thread: reports what the other threads
// queued, in order, one batch at a time.

#include "platform/audio/cascade_audio_player_impl.h"

void CascadeAudioPlayer::Impl::NotifyLoop() {
    std::vector<AudioEvent> batch;
    batch.reserve(EVENTS_RESERVED);
    while (TakeEvents(&batch)) {
        for (const AudioEvent& event : batch) DeliverAudioEvent(event, *client, device.format());
        batch.clear();
    }
}

bool CascadeAudioPlayer::Impl::TakeEvents(std::vector<AudioEvent>* batch) {
    CascadeLock lock(mutex);
    while (events.empty()) {
        if (closing_notifier) return false;
        events_waiting.wait(mutex);
    }
    // The emptied batch keeps its room for the next events.
    batch->swap(events);
    return true;
}
