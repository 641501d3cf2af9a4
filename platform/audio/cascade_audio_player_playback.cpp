// SDL's side of the audio player: the callback that moves samples from the
// ring to the device, sees each stream begin and end, and reports the
// position as the frames it consumed: when the device is paused, so is the
// position, and an idle or paused player wakes nobody.

#include <cstring>

#include "platform/audio/cascade_audio_player_impl.h"
#include "platform/audio/cascade_audio_player_volume.h"

void CascadeAudioPlayer::Impl::DeviceCallback(void* impl, Uint8* out, int bytes) {
    static_cast<Impl*>(impl)->FillDevice(out, static_cast<size_t>(bytes));
}

void CascadeAudioPlayer::Impl::FillDevice(uint8_t* out, size_t bytes) {
    const AudioOutputFormat& format = device.format();
    size_t played = 0;
    unsigned short level;
    {
        CascadeLock lock(mutex);
        level = volume;
        if (queued.stream && queued.primed && !paused && !abort.load()) {
            played = ring.Read(out, bytes);
            if (played > 0 && !queued.began) {
                queued.began = true;
                Report(AudioEvent{.kind = AudioEvent::PLAYBACK_BEGIN, .id = queued.id});
            }
            queued.frames_played += played / format.frame_bytes;
            if (queued.frames_played - queued.frames_reported >= position_step) ReportPosition();
            if (room_wanted > 0 && ring.free() >= room_wanted) {
                room_wanted = 0;
                room_in_ring.notify_one();
            }
            EndPlaybackIfDrained();
        }
    }
    // Outside the lock: the decoding thread need not wait for the arithmetic.
    ScaleAudioVolume(out, played, format.sample_format, level, VOLUME_MAX);
    memset(out + played, format.silence, bytes - played);
}

void CascadeAudioPlayer::Impl::EndPlaybackIfDrained() {
    if (!queued.stream || !queued.decode_done || abort.load() || ring.size() > 0) return;
    // The last position is the whole stream.
    if (queued.began && queued.frames_reported != queued.frames_played) ReportPosition();
    Report(AudioEvent{
        .kind = AudioEvent::PLAYBACK_END, .id = queued.id, .result = queued.decode_result});
    queued = Queued();
}

void CascadeAudioPlayer::Impl::ReportPosition() {
    queued.frames_reported = queued.frames_played;
    auto frames = static_cast<unsigned long>(queued.frames_played);
    if (!events.empty() && events.back().kind == AudioEvent::POSITION &&
        events.back().id == queued.id) {
        events.back().amount = frames;
        return;
    }
    Report(AudioEvent{.kind = AudioEvent::POSITION, .id = queued.id, .amount = frames});
}
