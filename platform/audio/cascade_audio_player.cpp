/*
 * Runs the caller's side of audio playback: it opens the device, starts and ends the worker
 * threads, and passes them one stream at a time through a shared record. A queued stream is marked
 * as wanting decoding and the decoding thread is woken; what happens to it goes into an event list
 * that the notification thread is signalled to empty. One mutex guards the record, the ring of
 * samples, the pause state and the events. Opening comes first, and closing stops the stream
 * before it ends the threads.
 */
#include "platform/audio/cascade_audio_player.h"

#include <cstdio>
#include <system_error>

#include "diag/log.h"
#include "platform/audio/cascade_audio_player_impl.h"

namespace {

// The ring holds this many device buffers (about 1.1 s at 44.1 kHz), so a
// network stream can stall that long without a gap.
constexpr size_t RING_DEVICE_BUFFERS = 24;
// A stream starts playing once this many buffers are decoded (about 93 ms):
// enough to ride out the first reads, short enough that songs follow closely.
constexpr size_t START_DEVICE_BUFFERS = 2;
// The fewest position reports a second while a stream plays.
constexpr uint64_t POSITIONS_PER_SECOND = 10;

}  // namespace

bool CascadeAudioPlayer::Impl::Open(Client* new_client) {
    if (open || !new_client) return false;
    if (!device.Open(&DeviceCallback, this)) return false;
    client = new_client;
    size_t capacity = device.buffer_bytes() * RING_DEVICE_BUFFERS;
    start_bytes = device.buffer_bytes() * START_DEVICE_BUFFERS;
    // Reported on the first callback after this many frames, the reports
    // come at least ten times a second (when the device's buffers allow).
    uint64_t buffer_frames = device.buffer_bytes() / device.format().frame_bytes;
    uint64_t tenth = static_cast<uint64_t>(device.format().sample_rate) / POSITIONS_PER_SECOND;
    // The step is shortened by one buffer because a report waits for the next callback. With 44100
    // Hz and 2048-frame buffers, a tenth is 4410 frames and the step 2362, so the report comes at
    // 4096 frames. A buffer of a tenth or more gives 1, as the unsigned subtraction would wrap.
    position_step = tenth > buffer_frames ? tenth - buffer_frames : 1;
    {
        CascadeLock lock(mutex);
        ring.Reserve(capacity);
        room_wanted = 0;
        queued = Queued();
        last_id = 0;
        paused = false;
        volume = VOLUME_MAX;
        closing_decoder = false;
        closing_notifier = false;
        events.clear();
        events.reserve(EVENTS_RESERVED);
    }
    abort.store(false);
    try {
        decoding_thread = std::thread(&Impl::DecodeLoop, this);
        notify_thread = std::thread(&Impl::NotifyLoop, this);
    } catch (const std::system_error& e) {
        LIRAVA_LOG(audio_domain, LOG_ALWAYS, "Audio player: cannot start its threads: %s\n",
                   e.what());
        // Copes with a thread that never started, since only joinable ones are joined, and closes
        // the device too.
        EndThreads();
        return false;
    }
    open = true;
    device.SetPaused(false);
    return true;
}

// Stop goes first so that its last reports are listed before the notification thread is told to
// finish. A second call does nothing.
void CascadeAudioPlayer::Impl::Close() {
    if (!open) return;
    Stop();
    EndThreads();
    open = false;
}

// The decoding thread and the device go before the notification thread, so nothing can add an
// event once that one is told to finish. The mutex is released before each join, because the
// thread being joined may need it to finish.
void CascadeAudioPlayer::Impl::EndThreads() {
    {
        CascadeLock lock(mutex);
        closing_decoder = true;
        decode_wanted.notify_all();
    }
    if (decoding_thread.joinable()) decoding_thread.join();
    device.Close();
    {
        CascadeLock lock(mutex);
        closing_notifier = true;
        events_waiting.notify_all();
    }
    if (notify_thread.joinable()) notify_thread.join();
    client = nullptr;
}

void CascadeAudioPlayer::Impl::Stop() {
    CascadeStream* stream;
    {
        CascadeLock lock(mutex);
        stream = queued.stream;
        if (stream) {
            // From here the callback plays silence and cannot end the stream
            // itself, so the client keeps the stream until the end below.
            abort.store(true);
            // Withdraws a request not yet taken up, and wakes a decoder waiting for space in the
            // ring.
            queued.decode_requested = false;
            room_in_ring.notify_all();
        }
    }
    if (stream) {
        // Called without the mutex, so that the decoding thread can take it and clear the decoding
        // flag awaited below.
        stream->Interrupt();
        CascadeLock lock(mutex);
        while (queued.decoding) decoding_ended.wait(mutex);
        // Emptied only after decoding has ended, or late samples could land in the cleared ring.
        ring.Clear();
        room_wanted = 0;
        Report(AudioEvent{
            .kind = AudioEvent::PLAYBACK_END, .id = queued.id, .result = PLAYBACK_STOPPED});
        Report(AudioEvent{.kind = AudioEvent::STOPPED});
        // Reset after the reports, which need the id; the abort flag falls last, when no decoder
        // is left to miss it.
        queued = Queued();
        abort.store(false);
    }
    // Done even without a stream, so the next one never starts on a paused device.
    ClearPause();
}

void CascadeAudioPlayer::Impl::ClearPause() {
    bool was_paused;
    {
        CascadeLock lock(mutex);
        was_paused = paused;
        paused = false;
    }
    if (was_paused) device.SetPaused(false);
}

// The caller must hold the mutex, which guards the list; the order of calls is the order of the
// events.
void CascadeAudioPlayer::Impl::Report(AudioEvent event) {
    events.push_back(event);
    events_waiting.notify_one();
}

CascadeAudioPlayer::CascadeAudioPlayer() : d_impl(std::make_unique<Impl>()) {}

CascadeAudioPlayer::~CascadeAudioPlayer() {
    Close();
}

bool CascadeAudioPlayer::Open(Client* client) {
    return d_impl->Open(client);
}

bool CascadeAudioPlayer::QueueStream(CascadeStream* stream, const char* codec,
                                     unsigned long flags) {
    // `codec` goes unused: libavformat recognises the format from the data.
    if (!d_impl->open || !stream) return false;
    // Also lifts a pause left from before.
    d_impl->Stop();
    CascadeLock lock(d_impl->mutex);
    d_impl->queued = Impl::Queued();
    d_impl->queued.stream = stream;
    // The first stream after opening gets id 1, as opening resets the counter to 0.
    d_impl->queued.id = ++d_impl->last_id;
    d_impl->queued.flags = flags;
    d_impl->queued.decode_requested = true;
    d_impl->decode_wanted.notify_one();
    return true;
}

void CascadeAudioPlayer::Stop() {
    if (d_impl->open) d_impl->Stop();
}

void CascadeAudioPlayer::Pause() {
    if (!d_impl->open) return;
    {
        CascadeLock lock(d_impl->mutex);
        // Pausing twice, or with nothing queued, neither reports nor touches the device.
        if (!d_impl->queued.stream || d_impl->paused) return;
        d_impl->paused = true;
        d_impl->Report(AudioEvent{.kind = AudioEvent::PAUSED});
    }
    d_impl->device.SetPaused(true);
}

void CascadeAudioPlayer::Resume() {
    if (!d_impl->open) return;
    {
        CascadeLock lock(d_impl->mutex);
        if (!d_impl->queued.stream || !d_impl->paused) return;
        d_impl->paused = false;
        d_impl->Report(AudioEvent{.kind = AudioEvent::RESUMED});
    }
    d_impl->device.SetPaused(false);
}

// Needs no check for an open player, because closing leaves no stream queued.
bool CascadeAudioPlayer::IsPlaying() const {
    CascadeLock lock(d_impl->mutex);
    return d_impl->queued.stream && !d_impl->paused;
}

bool CascadeAudioPlayer::IsPaused() const {
    CascadeLock lock(d_impl->mutex);
    return d_impl->queued.stream && d_impl->paused;
}

bool CascadeAudioPlayer::IsStopped() const {
    CascadeLock lock(d_impl->mutex);
    return !d_impl->queued.stream;
}

// A volume lasts until the player is opened again, which restores the maximum.
bool CascadeAudioPlayer::SetVolume(unsigned short volume) {
    if (!d_impl->open || volume > VOLUME_MAX) return false;
    CascadeLock lock(d_impl->mutex);
    d_impl->volume = volume;
    return true;
}

void CascadeAudioPlayer::Close() {
    d_impl->Close();
}

const char* CascadeAudioPlayer::PlaybackResultToString(PlaybackResult result) {
    switch (result) {
        case PLAYBACK_OK: return "OK";
        case PLAYBACK_STOPPED: return "Stopped";
        case PLAYBACK_UNKNOWN_ERROR: return "Unknown playback error";
        case PLAYBACK_UNSUPPORTED_SAMPLE_RATE: return "Unsupported sample rate";
        case PLAYBACK_UNKNOWN_FORMAT: return "Unknown audio format";
        case PLAYBACK_STREAM_READ_ERROR: return "Error reading stream";
        case PLAYBACK_DEVICE_FAILURE: return "Audio device failure";
        case PLAYBACK_DEVICE_UNAVAILABLE: return "Audio device unavailable";
    }
    // Reached by a value outside the enumeration, such as 3.
    return "Unknown result";
}
