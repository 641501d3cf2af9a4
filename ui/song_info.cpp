// The song information window.

#include "ui/song_info.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/lirava.h"
#include "platform/core/run_loop.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_display_host.h"
#include "ui/cover_art_frame.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
// Box texts: one line, centred vertically, at the left.
constexpr unsigned long LINE_FORMAT = 260;
constexpr CascadePoint HEADING_AT{41, 78};
// The labels' column is wide enough for its widest label, "Format:", in the
// system font (about 104 pixels at size 26); the values start just after it.
constexpr CascadeRect FIRST_LABEL{45, 140, 112, 29};
constexpr CascadeRect FIRST_VALUE{159, 140, 451, 29};
constexpr int LINE_STEP = 30;
constexpr CascadePoint ART_AT{659, 76};

const char* text_or_empty(const char* text) {
    return text ? text : "";
}

using Line = std::pair<CascadeString, CascadeString>;

// What the player knows of `song` when it is the one playing: its length,
// format and bitrate; else its length when the record has it.
std::vector<Line> playback_lines(const _obj_info& song,
                                 const std::optional<NowPlayingSong>& playing) {
    std::vector<Line> lines;
    const bool is_playing = playing && playing->path && song.path.equals(playing->path->c_str());
    const unsigned long duration_ms = is_playing ? playing->duration_ms : song.duration;
    if (duration_ms > 0) lines.emplace_back("Length:", time_text(duration_ms));
    if (is_playing && !playing->format.empty()) {
        std::string format = playing->format;
        // Only some formats give a bitrate: "0 kbps" would be wrong, not unknown.
        if (playing->bitrate > 0)
            format += ", " + std::to_string(playing->bitrate / 1000) + " kbps";
        lines.emplace_back("Format:", format);
    }
    return lines;
}

}  // namespace

LiravaSongInfo::LiravaSongInfo(CascadeDisplay& display, LiravaApp& app, _obj_info* song)
    : CascadeWindow(display), d_app(app), d_song(song) {}

LiravaSongInfo::~LiravaSongInfo() {
    d_background_image.Destroy();
    d_cover_image.Destroy();
}

_obj_info LiravaSongInfo::song_copy() const {
    return d_app.copy_song_record(*d_song);
}

void LiravaSongInfo::OnMaterialize() {
    d_background_image.CreateFromBitmapFile((d_app.get_image_dir() + "song_info.png").c_str());
    if (d_song && !d_cover_requested) {
        d_cover_requested = true;
        request_cover();
    }
    SetFocus(true);
}

void LiravaSongInfo::request_cover() {
    LiravaApp& app = d_app;
    RunLoop& loop = GetDisplay()->GetHost().GetRunLoop();
    std::weak_ptr<char> alive = d_alive;
    LiravaSongInfo* window = this;
    app.d_slow_work.post([&app, &loop, song = song_copy(), alive, window] {
        auto picture = std::make_shared<CascadePixels>();
        app.d_cover_art.get_album_art(&song, picture.get());
        loop.Post([alive, window, picture] {
            if (!alive.expired()) window->show_cover(*picture);
        });
    });
}

void LiravaSongInfo::show_cover(const CascadePixels& picture) {
    d_cover_image.CreateFromPixels(picture);
    d_cover_shown = true;
    Redraw();
}

void LiravaSongInfo::OnPaint(CascadeBitmap& bitmap) {
    bitmap.Blit({0, 0}, d_background_image, d_background_image.GetRect());
    bitmap.TextOut(HEADING_AT, "Song Information", d_font, WHITE, 0);
    if (!d_song) return;
    _obj_info song = song_copy();
    std::vector<Line> lines = {
        {"Artist:", text_or_empty(song.artist)},
        {"Album:", text_or_empty(song.album)},
        {"Title:", text_or_empty(song.title)},
        {"Track:", std::to_string(song.track & TRACK_NUMBER_MASK)},
        {"Genre:", text_or_empty(song.genre)},
        {"Year:", text_or_empty(song.year)},
        {"Played:", std::to_string(song.track / TRACK_PLAY_COUNT_ONE)},
    };
    for (Line& line : playback_lines(song, d_app.d_now_playing.song())) {
        lines.push_back(std::move(line));
    }
    CascadeRect label = FIRST_LABEL;
    CascadeRect value = FIRST_VALUE;
    for (const auto& line : lines) {
        bitmap.DrawText(d_font, label, line.first, WHITE, LINE_FORMAT);
        bitmap.DrawText(d_font, value, line.second, WHITE, LINE_FORMAT);
        label.y += LINE_STEP;
        value.y += LINE_STEP;
    }
    bitmap.Blit(ART_AT, d_cover_image, COVER_ART_FRAME);
}

void LiravaSongInfo::OnVanish() {
    // The parent deletes this window when it takes the focus: nothing of it is
    // touched after this call.
    if (d_parent) d_parent->SetFocus(true);
}

bool LiravaSongInfo::OnKeyDown(unsigned long key) {
    Vanish();
    return true;
}

bool LiravaSongInfo::OnNavKey(unsigned long key, CascadeWindow*& next) {
    Vanish();
    return true;
}
