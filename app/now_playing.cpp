/*
 * Holds the playing song as a copy behind one lock. start builds the new copy before it takes the
 * lock and then just moves it in; set_elapsed updates its position, and song hands out a copy of
 * the whole. clear resets the taken mark alone, so song then gives nothing while time still shows
 * the last one.
 */
#include "app/now_playing.h"

#include "app/lirava.h"
#include "library/library_text.h"

namespace {

// An absent text stays distinct from an empty one, and a std::string may not be built from null.
std::optional<std::string> copy_text(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

// The pooled text equal to `text`; null for none.
const char* pooled(const std::optional<std::string>& text) {
    return text ? pool_text(text->c_str()) : nullptr;
}

}  // namespace

_obj_info NowPlayingSong::as_record() const {
    _obj_info record{};
    // The texts came from a record, so the pool holds them already and
    // gives them back without growing.
    if (path) record.path = *path;
    record.artist = pooled(artist);
    record.album = pooled(album);
    record.title = pooled(title);
    record.genre = pooled(genre);
    record.year = pooled(year);
    record.track = track;
    record.flags = flags;
    record.duration = static_cast<uint32_t>(duration_ms);
    return record;
}

void LiravaNowPlaying::start(const _obj_info& record, const char* format, unsigned long duration_ms,
                             long bitrate) {
    // A fresh song, so elapsed_ms starts at 0 again.
    NowPlayingSong song;
    if (record.path) song.path = record.path.str();
    song.artist = copy_text(record.artist);
    song.album = copy_text(record.album);
    song.title = copy_text(record.title);
    song.genre = copy_text(record.genre);
    song.year = copy_text(record.year);
    song.track = record.track & TRACK_NUMBER_MASK;
    song.flags = record.flags;
    song.format = format ? format : "";
    song.duration_ms = duration_ms;
    song.bitrate = bitrate;
    CascadeLock guard(d_mutex);
    d_song = std::move(song);
    d_taken = true;
}

void LiravaNowPlaying::set_elapsed(unsigned long ms) {
    CascadeLock guard(d_mutex);
    // Before the first start there is no song to update, and the position is dropped.
    if (d_song) d_song->elapsed_ms = ms;
}

void LiravaNowPlaying::clear() {
    CascadeLock guard(d_mutex);
    d_taken = false;
}

std::optional<NowPlayingSong> LiravaNowPlaying::song() const {
    CascadeLock guard(d_mutex);
    if (!d_taken) return std::nullopt;
    return d_song;
}

std::string LiravaNowPlaying::time() const {
    CascadeLock guard(d_mutex);
    if (!d_song) return time_text(0) + " / ";
    return time_text(d_song->elapsed_ms) + " / " + time_text(d_song->duration_ms);
}
