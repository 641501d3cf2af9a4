// Text on bitmaps, drawn with SDL2_ttf through the font chain (CascadeTextLine).

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_text_line.h"

void CascadeBitmap::TextOut(CascadePoint at, const CascadeString& text, const CascadeFont& font,
                            CascadeColor colour, unsigned long flags) {
    if (!d_surface || text.IsEmpty()) return;
    d_scaled_copy.reset();
    SDL_Rect whole{0, 0, d_surface->w, d_surface->h};
    if (d_paint_scale.IsIdentity()) {
        CascadeTextLine(font, text.str()).Draw(d_surface, at, colour, whole);
    } else {
        CascadeTextLine(font.Scaled(d_paint_scale.factor), text.str())
            .Draw(d_surface, d_paint_scale.ToPixels(at), colour, whole);
    }
}

void CascadeBitmap::DrawText(const CascadeFont& font, CascadeRect box, const CascadeString& text,
                             CascadeColor colour, unsigned long format) {
    if (!d_surface || box.IsEmpty() || text.IsEmpty()) return;
    d_scaled_copy.reset();
    if (d_paint_scale.IsIdentity()) {
        DrawTextInPixels(font, box, text, colour, format);
    } else {
        // Fitted, placed and clipped at the scaled size, so "..." and the
        // box's edges fall where the pixels are.
        DrawTextInPixels(font.Scaled(d_paint_scale.factor), d_paint_scale.ToPixels(box), text,
                         colour, format);
    }
}

void CascadeBitmap::DrawTextInPixels(const CascadeFont& font, CascadeRect box,
                                     const CascadeString& text, CascadeColor colour,
                                     unsigned long format) {
    if (box.IsEmpty()) return;
    // A text cut mid-letter at the box's edge reads as garbage: every boxed
    // text that does not fit ends in "...", whether or not TEXT_END_ELLIPSIS
    // asks for it.
    const CascadeTextLine line(font, CascadeTextLine::FitWithEllipsis(font, text.str(), box.width));
    CascadePoint at{box.x, box.y};
    if (format & TEXT_CENTER) {
        at.x += (box.width - line.Width()) / 2;
    } else if (format & TEXT_RIGHT) {
        at.x += box.width - line.Width();
    }
    if (format & TEXT_VCENTER) {
        at.y += (box.height - line.Height()) / 2;
    } else if (format & TEXT_BOTTOM) {
        at.y += box.height - line.Height();
    }
    CascadeRect clip = box.Intersect({0, 0, d_surface->w, d_surface->h});
    if (clip.IsEmpty()) return;
    line.Draw(d_surface, at, colour, SDL_Rect{clip.x, clip.y, clip.width, clip.height});
}

CascadeDims CascadeBitmap::MeasureText(const CascadeFont& font, const CascadeString& text) {
    const CascadeTextLine line(font, text.str());
    return {line.Width(), line.Height()};
}
