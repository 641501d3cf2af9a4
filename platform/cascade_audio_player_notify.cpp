// The audio player's notification thread: reports what the other threads
// queued, in order, and the position while a stream plays.

#include <chrono>

#include "platform/cascade_audio_player_impl.h"

namespace {

// Twenty position reports a second while the position moves; none otherwise.
constexpr std::chrono::milliseconds POSITION_INTERVAL{50};

}  // namespace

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
        if (!PositionMoves()) {
            events_waiting.wait(mutex);
        } else if (events_waiting.wait_for(mutex, POSITION_INTERVAL) == std::cv_status::timeout) {
            break;
        }
    }
    // The emptied batch keeps its room for the next events.
    batch->swap(events);
    if (PositionMoves()) {
        batch->push_back(AudioEvent{.kind = AudioEvent::POSITION,
                                    .id = queued.id,
                                    .amount = static_cast<unsigned long>(queued.frames_played)});
    }
    return true;
}
