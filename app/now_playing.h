#pragma once
// The song playing, as the player thread last described it: copies of its
// texts, its duration, bitrate, format and position. The player alone writes
// it; windows and control commands read a copy under its own lock, never the
// library's record of the song (which a rescan may rewrite meanwhile).

#include <optional>
#include <string>

#include "library/song.h"
#include "platform/core/cascade_mutex.h"

struct NowPlayingSong {
    // The record's texts; nullopt where the record has none.
    std::optional<std::string> path, artist, album, title, genre, year;
    uint32_t track = 0;  // the track number, without the play count
    uint32_t flags = 0;  // the record's flags (file type, cover art)
    std::string format;  // the codec name of the file type ("MP3")
    unsigned long duration_ms = 0;
    unsigned long elapsed_ms = 0;
    long bitrate = 0;  // bit/s of the audio; 0 when not known

    // `text` as the record had it: null when it had none.
    static const char* text(const std::optional<std::string>& text) {
        return text ? text->c_str() : nullptr;
    }
    // A record with this copy's texts, pooled, for the functions that take a
    // record.
    _obj_info as_record() const;
};

class LiravaNowPlaying {
  public:
    // The player: `record` (read under its queue's lock) starts to play, of
    // codec `format`, lasting `duration_ms`, at `bitrate` bit/s (0: unknown).
    void start(const _obj_info& record, const char* format, unsigned long duration_ms, long bitrate)
        EXCLUDES(d_mutex);
    // The player: the position of the song playing.
    void set_elapsed(unsigned long ms) EXCLUDES(d_mutex);
    // The player: no song is taken any more (the queues ran out); the time
    // of the last one stays.
    void clear() EXCLUDES(d_mutex);
    // A copy of the song; nullopt before the first song started and after
    // clear.
    std::optional<NowPlayingSong> song() const EXCLUDES(d_mutex);
    // "elapsed / duration" (see time_text) of the last song started; the
    // duration is empty before the first.
    std::string time() const EXCLUDES(d_mutex);

  private:
    mutable CascadeMutex d_mutex;
    std::optional<NowPlayingSong> d_song GUARDED_BY(d_mutex);
    bool d_taken GUARDED_BY(d_mutex) = false;  // d_song is still the player's
};
