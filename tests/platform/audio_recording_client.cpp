/*
 * Turns player callbacks into AudioReport entries in one list, so a test can check what happened
 * and in what order. The callbacks fill in only the fields they know and pass the report to Add,
 * which stamps, stores and announces it. WaitFor scans that list from its start, so a report that
 * came before the wait began still counts. The Reports queries work on copies taken under d_mutex,
 * which lets the player keep reporting meanwhile.
 */
#include "tests/platform/audio_recording_client.h"

void RecordingClient::OnAudioDecodeBegin(unsigned long id, CascadeStream*, unsigned long) {
    Add({.kind = AudioReport::DECODE_BEGIN, .id = id});
}

void RecordingClient::OnAudioBuffering(unsigned long id, unsigned long, unsigned long) {
    Add({.kind = AudioReport::BUFFERING, .id = id});
}

void RecordingClient::OnAudioPlaybackBegin(unsigned long id) {
    Add({.kind = AudioReport::PLAYBACK_BEGIN, .id = id});
}

void RecordingClient::OnAudioDecodeEnd(unsigned long id, CascadeStream*,
                                       CascadeAudioPlayer::PlaybackResult result, unsigned long) {
    Add({.kind = AudioReport::DECODE_END, .id = id, .result = result});
}

void RecordingClient::OnAudioPlaybackEnd(unsigned long id,
                                         CascadeAudioPlayer::PlaybackResult result) {
    Add({.kind = AudioReport::PLAYBACK_END, .id = id, .result = result});
}

void RecordingClient::OnVisualizeExecute(unsigned long id, unsigned long sample_rate,
                                         unsigned long position_ms, unsigned long,
                                         unsigned long channels) {
    Add({.kind = AudioReport::POSITION,
         .id = id,
         .position_ms = position_ms,
         .sample_rate = sample_rate,
         .channels = channels});
}

void RecordingClient::OnPlaybackPause() {
    // Pause, resume and stop name no stream, so id stays 0 and Reports(PAUSE, 0) finds them.
    Add({.kind = AudioReport::PAUSE});
}

void RecordingClient::OnPlaybackResume() {
    Add({.kind = AudioReport::RESUME});
}

void RecordingClient::OnPlaybackStop() {
    Add({.kind = AudioReport::STOP});
}

void RecordingClient::Add(AudioReport report) {
    // Taken before the lock, so time spent waiting for d_mutex is not counted.
    report.when = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(d_mutex);
    d_reports.push_back(report);
    // Waiters may have different matches, so all must wake and check their own.
    d_added.notify_all();
}

bool RecordingClient::WaitFor(const std::function<bool(const AudioReport&)>& match,
                              std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(d_mutex);
    // `match` runs with d_mutex held, so it must not call back into this client: the mutex is not
    // recursive.
    return d_added.wait_for(lock, timeout, [&] {
        for (const AudioReport& report : d_reports) {
            if (match(report)) return true;
        }
        return false;
    });
}

std::optional<CascadeAudioPlayer::PlaybackResult> RecordingClient::WaitForEnd(
    unsigned long id, std::chrono::milliseconds timeout) {
    auto is_end = [id](const AudioReport& r) {
        return r.kind == AudioReport::PLAYBACK_END && r.id == id;
    };
    if (!WaitFor(is_end, timeout)) return std::nullopt;
    // WaitFor tells only that an end exists, so it is looked up again; the first one stored for
    // `id` wins.
    for (const AudioReport& report : Reports()) {
        if (is_end(report)) return report.result;
    }
    return std::nullopt;
}

std::vector<AudioReport> RecordingClient::Reports() const {
    std::lock_guard<std::mutex> lock(d_mutex);
    return d_reports;
}

std::vector<AudioReport> RecordingClient::Reports(AudioReport::Kind kind, unsigned long id) const {
    std::vector<AudioReport> found;
    for (const AudioReport& report : Reports()) {
        if (report.kind == kind && report.id == id) found.push_back(report);
    }
    return found;
}

std::optional<unsigned long> RecordingClient::LastPositionMs(unsigned long id) const {
    std::vector<AudioReport> positions = Reports(AudioReport::POSITION, id);
    if (positions.empty()) return std::nullopt;
    // The latest, not the largest: after 500 and then 200 this gives 200.
    return positions.back().position_ms;
}
