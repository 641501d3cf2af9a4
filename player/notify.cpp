/*
 * Carries the audio player's callbacks over to the player thread. The stream sits in one atomic
 * pointer that is swapped for null on removal, so the end report, take_back_stream and the
 * destructor never get the same stream twice.
 */
#include "player/notify.h"

#include "diag/log.h"

LiravaNotify::~LiravaNotify() {
    delete d_stream.exchange(nullptr);
}

void LiravaNotify::set_stream(CascadeStream* stream, unsigned long id) {
    // Overwrites without deleting, so the previous stream must have ended or been taken back.
    d_stream = stream;
    d_stream_id = id;
    d_playback_over = 0;
}

CascadeStream* LiravaNotify::take_back_stream() {
    return d_stream.exchange(nullptr);
}

void LiravaNotify::OnAudioBuffering(unsigned long id, unsigned long filled, unsigned long total) {
    LIRAVA_LOG(player_domain, 5, "Buffering %lu of %lu filled for stream %lu\n", filled, total, id);
}

void LiravaNotify::OnAudioPlaybackBegin(unsigned long id) {
    LIRAVA_LOG(player_domain, 2, "Audio playback started for stream %lu\n", id);
    d_playback_over = 0;
}

void LiravaNotify::OnAudioPlaybackEnd(unsigned long id, CascadeAudioPlayer::PlaybackResult result) {
    LIRAVA_LOG(player_domain, 2, "AudioPlayback end, close stream for id %lu.\n", id);
    LIRAVA_LOG(player_domain, 2, "   Result = %s (%d)\n",
               CascadeAudioPlayer::PlaybackResultToString(result), static_cast<int>(result));
    // Stored before the flag below: once play_song sees the flag, count_result reads this result.
    d_app.d_playback_result = result;
    delete d_stream.exchange(nullptr);
    // Set before the wake, since play_song's wait tests it on waking.
    d_playback_over = 1;
    d_app.wake_state_waiters();
}

void LiravaNotify::OnVisualizeExecute(unsigned long id, unsigned long sample_rate,
                                      unsigned long position_ms, unsigned long frames,
                                      unsigned long channels) {
    d_app.update_track_time(position_ms);
}
