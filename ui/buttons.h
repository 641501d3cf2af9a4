#pragma once
// The buttons of the interface: a labelled push button carrying a one-byte
// id, and a check box. The framework draws them, moves the focus among them
// and toggles their state on the select key; these classes choose the
// images, the text alignment and the initial state. A missing image leaves
// the button without a face; the button works all the same.

#include "platform/core/cascade_string.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_button_widget.h"

// The widget schemes of the smaller text (without and with the focus) that
// check boxes and the options window's buttons use: their labels are longer
// than the main window's (fonts set by LiravaScreen::setup_fonts).
constexpr int SMALL_TEXT_SCHEME = 2;
constexpr int SMALL_TEXT_FOCUSED_SCHEME = 3;

class LiravaButton : public CascadeButtonWidget {
  public:
    // A button labelled `label`, in state 0, drawn with "button-normal.png"
    // (without the focus) and "button-highlight.png" (with it) from
    // `image_dir` (the application's image directory) in either state.
    LiravaButton(const CascadeString& image_dir, const char* label);
    ~LiravaButton() override;

    void setup(unsigned char id) { d_id = id; }
    unsigned char get_id() const { return d_id; }

    // Gives the button a lamp at its left that shows whether a mode is on
    // ("lamp-on.png", "lamp-off.png" from `image_dir`), so the viewer sees
    // the mode on the button itself; dark at first.
    void add_lamp(const CascadeString& image_dir);
    // Lights or darkens the lamp; repaints only when that changes it, so the
    // owner may call it on every paint. No effect on a button without one.
    void set_lamp(bool on);
    bool lamp_lit() const { return d_lamp_lit; }

  protected:
    // The face and label, then the lamp when the button has one.
    void OnPaint(CascadeBitmap& bitmap) override;

  private:
    CascadeBitmap d_normal;
    CascadeBitmap d_highlight;
    CascadeBitmap d_lamp_on;
    CascadeBitmap d_lamp_off;
    bool d_has_lamp = false;
    bool d_lamp_lit = false;
    unsigned char d_id = 0;
};

class LiravaCheckButton : public CascadeButtonWidget {
  public:
    // An unchecked box without text (the owner sets it with SetText, with
    // leading spaces that clear the box image): "unchecked.png" and
    // "checked.png" without the focus, "unchecked-highlight.png" and
    // "checked-hightlight.png" with it, all from `image_dir`.
    explicit LiravaCheckButton(const CascadeString& image_dir);
    ~LiravaCheckButton() override;

    // Has no effect.
    void setup() {}

  private:
    CascadeBitmap d_unchecked;
    CascadeBitmap d_unchecked_highlight;
    CascadeBitmap d_checked;
    CascadeBitmap d_checked_highlight;
};
