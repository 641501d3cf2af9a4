// The elapsed and total time of the song playing, as the status bar and the
// remote commands show them, and the bitrate of MP3 songs measured from their
// audio.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/core/cascade_file.h"
#include "tags/mpeg/mp3_info.h"

namespace {

constexpr unsigned long MS_PER_HOUR = 3600000;
constexpr unsigned long MS_PER_MINUTE = 60000;
constexpr unsigned long MS_PER_SECOND = 1000;
// Hours are split off only from 100 minutes on.
constexpr unsigned long HOURS_FROM_MS = 6000000;

// read_mp3_info on the file at `path`; false when it cannot be opened.
bool read_mp3_file_info(const char* path, Mp3Info* info) {
    CascadeFileStream file;
    return path && file.Open(path) && read_mp3_info(&file, info);
}

}  // namespace

std::string time_text(unsigned long ms) {
    unsigned long hours = ms >= HOURS_FROM_MS ? ms / MS_PER_HOUR : 0;
    unsigned long rest = ms - hours * MS_PER_HOUR;
    unsigned long minutes = rest / MS_PER_MINUTE;
    unsigned long seconds = (rest - minutes * MS_PER_MINUTE) / MS_PER_SECOND;
    char text[64];
    if (hours > 0) {
        snprintf(text, sizeof(text), "%02lu:%02lu:%02lu", hours, minutes, seconds);
    } else {
        snprintf(text, sizeof(text), "%02lu:%02lu", minutes, seconds);
    }
    return text;
}

void LiravaApp::update_track_time(unsigned long position_ms) {
    d_now_playing.set_elapsed(position_ms);
}

CascadeString LiravaApp::track_time() {
    return CascadeString(d_now_playing.time().c_str());
}

bool LiravaApp::is_mp3(const _obj_info* song) {
    const char* codec = d_file_types.get_extension_by_id(song->flags & SONG_TYPE_MASK);
    return codec && strcasecmp(codec, "MP3") == 0;
}

bool LiravaApp::measure_mp3(const char* path, unsigned long* duration_ms, long* bitrate) {
    Mp3Info audio{};
    if (!read_mp3_file_info(path, &audio)) return false;
    LIRAVA_LOG(player_domain, 5, "MP3 audio: %u ms at %u bit/s\n", audio.duration_ms,
               audio.bitrate);
    *duration_ms = audio.duration_ms;
    *bitrate = static_cast<long>(audio.bitrate);
    return true;
}
