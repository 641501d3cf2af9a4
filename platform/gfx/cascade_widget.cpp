/*
 * Keeps one font per scheme, shared by all widgets.
 */
#include "platform/gfx/cascade_widget.h"

namespace {

// Built on first use, so a caller running during static initialisation still finds constructed
// fonts.
CascadeFont (&scheme_fonts())[CascadeWidget::NUM_SCHEMES] {
    static CascadeFont fonts[CascadeWidget::NUM_SCHEMES];
    return fonts;
}

}  // namespace

CascadeFont CascadeWidget::GetFont(int scheme) {
    if (scheme < 0 || scheme >= NUM_SCHEMES) scheme = 0;
    return scheme_fonts()[scheme];
}

void CascadeWidget::SetFont(int scheme, const CascadeFont& font) {
    if (scheme < 0 || scheme >= NUM_SCHEMES) return;
    scheme_fonts()[scheme] = font;
}
