// The about window.

#include "ui/about.h"

#include <string>

#include "app/lirava.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
// Refresh period of the scan count.
constexpr unsigned long REFRESH_MS = 820;
constexpr CascadePoint DIALOG_AT{100, 100};
constexpr int TEXT_X = 120;

constexpr const char* RIGHTS_LINE = "Copyright (C) 2006 the Lirava developers";
constexpr const char* AUTHOR_LINE = "Written by the Lirava developers";
constexpr const char* WEB_LINE = "lirava.example.org";

}  // namespace

LiravaAbout::LiravaAbout() = default;

LiravaAbout::~LiravaAbout() {
    d_dialog_image.Destroy();
    if (d_timer) KillTimer(d_timer);
}

CascadeString LiravaAbout::scan_progress() {
    LiravaApp* app = lirava_app();
    LiravaQueue* library = app ? app->d_root_q : nullptr;
    if (!library) return {};
    long records = library->d_num_records.load();
    if (app->is_state(STATE_SCANNING)) {
        return "Scanning for music files (" + std::to_string(records) + ")";
    }
    long examined = records + library->d_num_bad_tags.load();
    return "Indexed " + std::to_string(records) + "/" + std::to_string(examined) + " songs";
}

void LiravaAbout::OnMaterialize() {
    LiravaApp* app = lirava_app();
    CascadeString dir = app ? app->get_image_dir() : CascadeString();
    d_dialog_image.CreateFromBitmapFile((dir + "dialog.png").c_str());
    SetFocus(true);
    if (!d_timer) d_timer = SetTimer(REFRESH_MS);
}

void LiravaAbout::OnTimer(unsigned long id) {
    if (id == d_timer) Redraw();
}

void LiravaAbout::OnPaint(CascadeBitmap& bitmap) {
    bitmap.Blit(DIALOG_AT, d_dialog_image, d_dialog_image.GetRect());
    bitmap.TextOut({TEXT_X, 110}, "About Lirava", d_font, WHITE, 0);
    bitmap.TextOut({TEXT_X, 160}, LIRAVA_VERSION_TEXT, d_font, WHITE, 0);
    bitmap.TextOut({TEXT_X, 190}, RIGHTS_LINE, d_font, WHITE, 0);
    bitmap.TextOut({TEXT_X, 220}, AUTHOR_LINE, d_font, WHITE, 0);
    bitmap.TextOut({TEXT_X, 250}, WEB_LINE, d_font, WHITE, 0);
    bitmap.TextOut({TEXT_X, 300}, scan_progress(), d_font, WHITE, 0);
}

void LiravaAbout::OnVanish() {
    // The parent deletes this window when it takes the focus: nothing of it is
    // touched after this call.
    if (d_parent) d_parent->SetFocus(true);
}

bool LiravaAbout::OnKeyDown(unsigned long key) {
    Vanish();
    return true;
}
