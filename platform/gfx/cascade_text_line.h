#pragma once
// One line of UTF-8 text laid out for drawing in any script: cut into runs,
// each drawn with the first font of the font's chain that has its
// characters; Arabic and Hebrew runs shaped right to left; the runs placed
// in visual order, right to left as a whole when the line's first strong
// character is Arabic or Hebrew. The framework thread only, as every font.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/gfx/cascade_font.h"
#include "platform/image/cascade_geometry.h"

class CascadeTextLine {
  public:
    // Lays out `text` in `font`; an empty line when the font cannot be opened.
    CascadeTextLine(const CascadeFont& font, const std::string& text);

    // The width in pixels; 0 for an empty line.
    int Width() const { return d_width; }
    // The height of a line of the font; 0 when it cannot be opened.
    int Height() const { return d_height; }
    // Draws the line with the top left of its box at `at` on `target`,
    // clipped to `clip` (in the target's coordinates).
    void Draw(SDL_Surface* target, CascadePoint at, CascadeColor colour,
              const SDL_Rect& clip) const;

    // `text` when it fits `width` pixels in `font`; else its longest start
    // that fits followed by "...", cut between characters as a reader sees
    // them (never inside a UTF-8 sequence, before a combining mark or inside
    // an emoji sequence), spaces before the "..." dropped; "..." alone when
    // no character fits with it, and "" when not even "..." fits.
    static std::string FitWithEllipsis(const CascadeFont& font, const std::string& text, int width);

  private:
    struct Run {
        std::string text;
        TTF_Font* font = nullptr;
        const char* script = nullptr;  // the shaping script of a right-to-left run, else null
        int width = 0;
    };

    std::vector<Run> d_runs;  // in visual order, left to right
    int d_width = 0;
    int d_height = 0;
};
