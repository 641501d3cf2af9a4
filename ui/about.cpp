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
// The scan line ends inside the dialog (dialog.png, 876 pixels wide).
constexpr int TEXT_RIGHT = 956;

constexpr const char* RIGHTS_LINE = "Copyright (C) 2006 the Lirava developers";
constexpr const char* AUTHOR_LINE = "Written by the Lirava developers";
constexpr const char* WEB_LINE = "lirava.example.org";

// The desktop keyboard that stands in for the remote, under the rule of the
// panel: two columns of five rows, each a key and what it does.
constexpr CascadeColor GREY{190, 190, 190, 255};
struct KeyRole {
    const char* key;
    const char* role;
};
constexpr KeyRole KEY_MAP[] = {
    {"Arrows", "move"}, {"Enter", "select"},        {"Space", "play, pause"},
    {"S", "stop"},      {"N, P", "next, previous"}, {"PgUp, PgDn", "page up, down"},
    {"M", "options"},   {"I", "information"},       {"Esc", "close"},
};
constexpr int KEY_MAP_ROWS = 5;
constexpr int KEY_MAP_Y = 358;
constexpr int KEY_MAP_STEP = 28;
constexpr int KEY_MAP_COLUMN = 420;
constexpr int KEY_ROLE_X = 150;

}  // namespace

LiravaAbout::LiravaAbout(CascadeDisplay& display, LiravaApp& app)
    : CascadeWindow(display), d_app(app) {}

LiravaAbout::~LiravaAbout() {
    d_dialog_image.Destroy();
    if (d_timer) KillTimer(d_timer);
}

CascadeString LiravaAbout::scan_progress(LiravaApp& app) {
    LiravaQueue* library = app.d_root_q;
    if (!library) return {};
    // The records the control channel's `count` gives, from the same count.
    long records = static_cast<long>(library->get_record_count());
    if (app.is_state(STATE_SCANNING)) {
        return "Scanning for music files (" + std::to_string(records) + ")";
    }
    long examined = records + library->d_num_bad_tags.load();
    return "Indexed " + std::to_string(records) + "/" + std::to_string(examined) + " songs";
}

void LiravaAbout::OnMaterialize() {
    d_dialog_image.CreateFromBitmapFile((d_app.get_image_dir() + "dialog.png").c_str());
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
    const CascadeString scan = scan_progress(d_app);
    const CascadeRect scan_box{TEXT_X, 300, TEXT_RIGHT - TEXT_X,
                               CascadeBitmap::MeasureText(d_font, scan).height};
    bitmap.DrawText(d_font, scan_box, scan, WHITE, 0);
    int index = 0;
    for (const KeyRole& line : KEY_MAP) {
        CascadePoint at{TEXT_X + KEY_MAP_COLUMN * (index / KEY_MAP_ROWS),
                        KEY_MAP_Y + KEY_MAP_STEP * (index % KEY_MAP_ROWS)};
        bitmap.TextOut(at, line.key, d_key_font, WHITE, 0);
        bitmap.TextOut({at.x + KEY_ROLE_X, at.y}, line.role, d_key_font, GREY, 0);
        ++index;
    }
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

bool LiravaAbout::OnNavKey(unsigned long key, CascadeWindow*& next) {
    Vanish();
    return true;
}
