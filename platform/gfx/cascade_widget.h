#pragma once
// A window that is a part of another (a button, a check box), drawn in the
// fonts of its scheme: widgets draw in scheme 0 without the focus and in
// scheme 1 with it; schemes 2 and 3 are kept for the application's own use.

#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"

class CascadeWidget : public CascadeWindow {
  public:
    static constexpr int NUM_SCHEMES = 4;

    // The font of `scheme` (0..NUM_SCHEMES-1; others read scheme 0). Until
    // SetFont, every scheme is "system", weight 0, size 20. Framework thread.
    static CascadeFont GetFont(int scheme);
    // Makes `font` the font of `scheme`; other schemes are ignored.
    static void SetFont(int scheme, const CascadeFont& font);

  protected:
    // The scheme the widget draws in now: 1 with the focus, else 0.
    int CurrentScheme() const { return HasFocus() ? 1 : 0; }
};
