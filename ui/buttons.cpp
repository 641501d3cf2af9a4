/*
 * Gives the framework's button widget the pictures for the interface's push buttons and check
 * boxes. Each constructor loads its images from the given directory and hands them over by state,
 * up or down, with index 1 for the picture shown with the focus; the widget then does the drawing.
 * The push button adds a lamp of its own, painted over the face once add_lamp has been called.
 */
#include "ui/buttons.h"

namespace {

// Where a lamp sits in its button: left of the centred label, halfway down.
constexpr CascadePoint LAMP_AT{12, 16};

// Loads `name` from `dir`; a missing file leaves `bitmap` empty.
void load_image(CascadeBitmap& bitmap, const CascadeString& dir, const char* name) {
    bitmap.CreateFromBitmapFile((dir + name).c_str());
}

}  // namespace

LiravaButton::LiravaButton(const CascadeString& image_dir, const char* label) {
    load_image(d_normal, image_dir, "button-normal.png");
    load_image(d_highlight, image_dir, "button-highlight.png");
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
    d_lamp_on.Destroy();
    d_lamp_off.Destroy();
}

void LiravaButton::add_lamp(const CascadeString& image_dir) {
    load_image(d_lamp_on, image_dir, "lamp-on.png");
    load_image(d_lamp_off, image_dir, "lamp-off.png");
    d_has_lamp = true;
    Redraw();
}

void LiravaButton::set_lamp(bool on) {
    if (on == d_lamp_lit) return;
    d_lamp_lit = on;
    // The state is stored even while there is no lamp, so one added later starts with the right
    // picture.
    if (d_has_lamp) Redraw();
}

void LiravaButton::OnPaint(CascadeBitmap& bitmap) {
    // The widget paints first; painted after the lamp, its face would cover it.
    CascadeButtonWidget::OnPaint(bitmap);
    if (!d_has_lamp) return;
    const CascadeBitmap& lamp = d_lamp_lit ? d_lamp_on : d_lamp_off;
    bitmap.Blit(LAMP_AT, lamp, lamp.GetRect());
}

LiravaCheckButton::LiravaCheckButton(const CascadeString& image_dir) {
    load_image(d_unchecked, image_dir, "unchecked.png");
    load_image(d_unchecked_highlight, image_dir, "unchecked-highlight.png");
    load_image(d_checked, image_dir, "checked.png");
    load_image(d_checked_highlight, image_dir, "checked-hightlight.png");
    // Down means ticked, so one ToggleState from state 0 ticks a box.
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
