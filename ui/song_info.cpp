// The song information window.

#include "ui/song_info.h"

#include <string>

#include "app/lirava.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
// Box texts: one line, centred vertically, at the left.
constexpr unsigned long LINE_FORMAT = 260;
constexpr CascadePoint HEADING_AT{41, 78};
// The labels' column is wide enough for "Played:" in the system font (95
// pixels at size 26); the values start just after it.
constexpr CascadeRect FIRST_LABEL{45, 140, 100, 29};
constexpr CascadeRect FIRST_VALUE{147, 140, 463, 29};
constexpr int LINE_STEP = 30;
constexpr CascadePoint ART_AT{659, 76};

const char* text_or_empty(const char* text) {
    return text ? text : "";
}

}  // namespace

LiravaSongInfo::LiravaSongInfo(_obj_info* song) : d_song(song) {}

LiravaSongInfo::~LiravaSongInfo() {
    d_background_image.Destroy();
    d_cover_image.Destroy();
}

_obj_info LiravaSongInfo::song_copy() const {
    LiravaApp* app = lirava_app();
    return app ? app->copy_song_record(*d_song) : *d_song;
}

void LiravaSongInfo::OnMaterialize() {
    LiravaApp* app = lirava_app();
    CascadeString dir = app ? app->get_image_dir() : CascadeString();
    d_background_image.CreateFromBitmapFile((dir + "song_info.png").c_str());
    if (app && d_song && !d_cover_loaded) {
        _obj_info song = song_copy();
        CascadePixels picture;
        app->d_cover_art.get_album_art(&song, &picture);
        d_cover_image.CreateFromPixels(picture);
        d_cover_loaded = true;
    }
    SetFocus(true);
}

void LiravaSongInfo::OnPaint(CascadeBitmap& bitmap) {
    bitmap.Blit({0, 0}, d_background_image, d_background_image.GetRect());
    bitmap.TextOut(HEADING_AT, "Song Information", d_font, WHITE, 0);
    if (!d_song) return;
    _obj_info song = song_copy();
    const CascadeString lines[][2] = {
        {"Artist:", text_or_empty(song.artist)},
        {"Album:", text_or_empty(song.album)},
        {"Title:", text_or_empty(song.title)},
        {"Track:", std::to_string(song.track & TRACK_NUMBER_MASK)},
        {"Genre:", text_or_empty(song.genre)},
        {"Year:", text_or_empty(song.year)},
        {"Played:", std::to_string(song.track / TRACK_PLAY_COUNT_ONE)},
    };
    CascadeRect label = FIRST_LABEL;
    CascadeRect value = FIRST_VALUE;
    for (const auto& line : lines) {
        bitmap.DrawText(d_font, label, line[0], WHITE, LINE_FORMAT);
        bitmap.DrawText(d_font, value, line[1], WHITE, LINE_FORMAT);
        label.y += LINE_STEP;
        value.y += LINE_STEP;
    }
    if (LiravaApp* app = lirava_app()) bitmap.Blit(ART_AT, d_cover_image, app->d_art_rect);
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
