#include "ui/buttons.h"

#include "app/lirava.h"

namespace {

// Loads `name` from the application's image directory; a missing file (or no
// application) leaves `bitmap` empty.
void load_image(CascadeBitmap& bitmap, const char* name) {
    LiravaApp* app = lirava_app();
    if (!app) return;
    bitmap.CreateFromBitmapFile((app->get_image_dir() + name).c_str());
}

}  // namespace

LiravaButton::LiravaButton(const char* label) {
    load_image(d_normal, "button-normal.png");
    load_image(d_highlight, "button-highlight.png");
    SetBitmapUp(d_normal, 0);
    SetBitmapUp(d_highlight, 1);
    SetBitmapDown(d_normal, 0);
    SetBitmapDown(d_highlight, 1);
    SetTextAlignment(VALIGN_CENTER, ALIGN_CENTER);
    SetText(label);
    SetState(0);
}

LiravaButton::~LiravaButton() {
    d_normal.Destroy();
    d_highlight.Destroy();
}

LiravaCheckButton::LiravaCheckButton() {
    load_image(d_unchecked, "unchecked.png");
    load_image(d_unchecked_highlight, "unchecked-highlight.png");
    load_image(d_checked, "checked.png");
    load_image(d_checked_highlight, "checked-hightlight.png");
    SetBitmapUp(d_unchecked, 0);
    SetBitmapDown(d_checked, 0);
    SetBitmapUp(d_unchecked_highlight, 1);
    SetBitmapDown(d_checked_highlight, 1);
    SetTextAlignment(VALIGN_CENTER, ALIGN_LEFT);
    // The labels are longer than a button's: a smaller font (see LiravaScreen).
    SetFontSchemes(SMALL_TEXT_SCHEME, SMALL_TEXT_FOCUSED_SCHEME);
    SetState(0);
}

LiravaCheckButton::~LiravaCheckButton() {
    d_checked.Destroy();
    d_unchecked.Destroy();
}
