// Text on bitmaps, drawn with SDL2_ttf.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/cascade_bitmap.h"
#include "platform/cascade_font.h"

namespace {

constexpr const char* ELLIPSIS = "...";

// The byte length of the first `characters` UTF-8 characters of `text`.
size_t utf8_prefix_bytes(const std::string& text, int characters) {
    size_t pos = 0;
    while (pos < text.size() && characters > 0) {
        // One step takes a character's first byte; the inner loop then passes its continuation
        // bytes (10xxxxxx), so a cut never falls inside a character.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xc0) == 0x80) ++pos;
        --characters;
    }
    return pos;
}

int text_width(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    // Empty text and a failed measurement both count as width 0, so callers need no error path.
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

// `text`, or its longest start followed by "..." that fits `width` pixels.
std::string fit_with_ellipsis(TTF_Font* font, const std::string& text, int width) {
    if (text_width(font, text) <= width) return text;
    int room = width - text_width(font, ELLIPSIS);
    // A box no wider than the dots still gets them whole; DrawText's clipping trims what sticks
    // out.
    if (room <= 0) return ELLIPSIS;
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(font, text.c_str(), room, &extent, &count) != 0) return ELLIPSIS;
    // TTF_MeasureUTF8 counts characters, not bytes, so the count is converted before cutting: 2
    // characters of "éa" are 3 bytes.
    return text.substr(0, utf8_prefix_bytes(text, count)) + ELLIPSIS;
}

// Draws `text` at `at` on `target`, clipped to `clip` (in target coordinates).
void draw_line(SDL_Surface* target, TTF_Font* font, const std::string& text, CascadePoint at,
               CascadeColor colour, const SDL_Rect& clip) {
    if (text.empty()) return;
    SDL_Color ink{colour.red, colour.green, colour.blue, colour.alpha};
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, text.c_str(), ink);
    if (!line) return;
    SDL_Rect previous;
    // The clip rectangle belongs to the target surface, so the caller's one is saved here and put
    // back after the blit.
    SDL_GetClipRect(target, &previous);
    SDL_SetClipRect(target, &clip);
    SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
    // A blit reads only the position of this rectangle; the size comes from the rendered line.
    SDL_Rect to{at.x, at.y, 0, 0};
    SDL_BlitSurface(line, nullptr, target, &to);
    SDL_SetClipRect(target, &previous);
    SDL_FreeSurface(line);
}

}  // namespace

void CascadeBitmap::TextOut(CascadePoint at, const CascadeString& text, const CascadeFont& font,
                            CascadeColor colour, unsigned long flags) {
    if (!d_surface) return;
    TTF_Font* ttf = font.GetTTFFont();
    if (!ttf) return;
    // The clip covers the whole surface, so text running over an edge is cut there.
    SDL_Rect whole{0, 0, d_surface->w, d_surface->h};
    draw_line(d_surface, ttf, text.str(), at, colour, whole);
}

void CascadeBitmap::DrawText(const CascadeFont& font, CascadeRect box, const CascadeString& text,
                             CascadeColor colour, unsigned long format) {
    if (!d_surface || box.IsEmpty()) return;
    TTF_Font* ttf = font.GetTTFFont();
    if (!ttf) return;
    std::string shown =
        format & TEXT_END_ELLIPSIS ? fit_with_ellipsis(ttf, text.str(), box.width) : text.str();
    int width = text_width(ttf, shown);
    int height = TTF_FontHeight(ttf);
    CascadePoint at{box.x, box.y};
    if (format & TEXT_CENTER) {
        // In a box 100 wide, text 40 wide moves right by 30. Text 120 wide moves left by 10 and
        // loses both ends to the clip.
        at.x += (box.width - width) / 2;
    } else if (format & TEXT_RIGHT) {
        at.x += box.width - width;
    }
    if (format & TEXT_VCENTER) {
        at.y += (box.height - height) / 2;
    } else if (format & TEXT_BOTTOM) {
        at.y += box.height - height;
    }
    // Alignment uses the full box, while drawing is limited to the part of it on the bitmap, so a
    // box partly outside keeps its text in place.
    CascadeRect clip = box.Intersect(GetRect());
    if (clip.IsEmpty()) return;
    draw_line(d_surface, ttf, shown, at, colour, SDL_Rect{clip.x, clip.y, clip.width, clip.height});
}

CascadeDims CascadeBitmap::MeasureText(const CascadeFont& font, const CascadeString& text) {
    TTF_Font* ttf = font.GetTTFFont();
    if (!ttf) return {};
    // Empty text measures 0 wide but still as high as the font.
    return {text_width(ttf, text.str()), TTF_FontHeight(ttf)};
}
