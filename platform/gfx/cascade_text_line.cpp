#include "platform/gfx/cascade_text_line.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace {

constexpr const char* ELLIPSIS = "...";
constexpr char32_t INVALID = 0xFFFD;

enum class Direction { NEUTRAL, LEFT_TO_RIGHT, RIGHT_TO_LEFT };

// The code point at `text[*at]`, moving *at past it; U+FFFD for a byte that
// starts no character (the texts drawn are UTF-8 already, so this is rare).
char32_t next_code_point(const std::string& text, size_t* at) {
    const unsigned char lead = static_cast<unsigned char>(text[*at]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > text.size() - *at) {
        ++*at;
        return INVALID;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[*at + i]) & 0x3F);
    }
    *at += length;
    return value;
}

// Whether `c` belongs to the character before it: combining marks (Latin
// accents, Hebrew points, Arabic vowel signs), variation selectors, emoji
// skin tones and tag characters. Cutting before one would strip the mark
// from its letter or split a picture.
bool extends_previous(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) ||
           (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 ||
           c == 0x05C4 || c == 0x05C5 || c == 0x05C7 || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
           (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

constexpr char32_t ZERO_WIDTH_JOINER = 0x200D;

bool is_regional_indicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Moves *at past one character as a reader sees it: a code point with the
// marks that extend it, an emoji sequence joined by U+200D, or a flag (a
// pair of regional indicators).
void skip_character(const std::string& text, size_t* at) {
    const char32_t first = next_code_point(text, at);
    bool pair_open = is_regional_indicator(first);
    while (*at < text.size()) {
        size_t after = *at;
        const char32_t c = next_code_point(text, &after);
        if (c == ZERO_WIDTH_JOINER) {
            if (after < text.size()) next_code_point(text, &after);
        } else if (pair_open && is_regional_indicator(c)) {
            pair_open = false;
        } else if (!extends_previous(c)) {
            return;
        }
        *at = after;
    }
}

bool is_hebrew(char32_t c) {
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
}

bool is_arabic(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

// Digits, spaces and punctuation take the direction of the text around them.
Direction direction_of(char32_t c) {
    if (is_hebrew(c) || is_arabic(c)) return Direction::RIGHT_TO_LEFT;
    if (c < 0x80) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return letter ? Direction::LEFT_TO_RIGHT : Direction::NEUTRAL;
    }
    // General punctuation, variation selectors and joiners.
    if ((c >= 0x2000 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xA0) {
        return Direction::NEUTRAL;
    }
    return Direction::LEFT_TO_RIGHT;
}

// The first font of `chain` that has `c`; the chain's first when none has it
// (its missing-glyph box then shows that something is there).
TTF_Font* font_for(const std::vector<TTF_Font*>& chain, char32_t c) {
    for (TTF_Font* font : chain) {
        if (TTF_GlyphIsProvided32(font, c)) return font;
    }
    return chain.front();
}

// The width of `run` as it will be drawn.
int run_width(const std::string& text, TTF_Font* font, const char* script) {
    if (script) {
        TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
        TTF_SetFontScriptName(font, script);
    }
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) width = 0;
    if (script) {
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(font, "Zzzz");
    }
    return width;
}

}  // namespace

CascadeTextLine::CascadeTextLine(const CascadeFont& font, const std::string& text) {
    const std::vector<TTF_Font*> chain = font.GetFontChain();
    if (chain.empty()) return;
    d_height = TTF_FontHeight(chain.front());

    // Runs in the order of the text: a new one where the font or the
    // direction changes; a neutral character stays with the run before it.
    struct Piece {
        std::string text;
        TTF_Font* font;
        Direction direction;
        const char* script;
    };
    std::vector<Piece> pieces;
    Direction line_direction = Direction::NEUTRAL;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = next_code_point(text, &at);
        const Direction direction = direction_of(c);
        if (line_direction == Direction::NEUTRAL) line_direction = direction;
        const char* script = nullptr;
        if (direction == Direction::RIGHT_TO_LEFT) script = is_hebrew(c) ? "Hebr" : "Arab";
        if (!pieces.empty()) {
            Piece& last = pieces.back();
            const bool same_way = direction == Direction::NEUTRAL || direction == last.direction ||
                                  last.direction == Direction::NEUTRAL;
            // A neutral character (a space, a digit) stays in the font it
            // follows when that font has it; any other takes the first font
            // of the chain that has it, so a fallback font's Latin letters
            // never stand in for the font's own.
            const bool same_font =
                font_for(chain, c) == last.font ||
                (direction == Direction::NEUTRAL && TTF_GlyphIsProvided32(last.font, c));
            if (same_way && same_font) {
                if (last.direction == Direction::NEUTRAL) {
                    last.direction = direction;
                    last.script = script;
                }
                last.text.append(text, start, at - start);
                continue;
            }
        }
        pieces.push_back({text.substr(start, at - start), font_for(chain, c), direction, script});
    }

    // Visual order: a right-to-left line shows its runs from the right.
    if (line_direction == Direction::RIGHT_TO_LEFT) std::reverse(pieces.begin(), pieces.end());
    for (Piece& piece : pieces) {
        Run run;
        run.text = std::move(piece.text);
        run.font = piece.font;
        run.script = piece.script;
        run.width = run_width(run.text, run.font, run.script);
        d_width += run.width;
        d_runs.push_back(std::move(run));
    }
}

void CascadeTextLine::Draw(SDL_Surface* target, CascadePoint at, CascadeColor colour,
                           const SDL_Rect& clip) const {
    if (!target || d_runs.empty()) return;
    SDL_Color ink{colour.red, colour.green, colour.blue, colour.alpha};
    SDL_Rect previous;
    SDL_GetClipRect(target, &previous);
    SDL_SetClipRect(target, &clip);
    int x = at.x;
    for (const Run& run : d_runs) {
        if (run.script) {
            TTF_SetFontDirection(run.font, TTF_DIRECTION_RTL);
            TTF_SetFontScriptName(run.font, run.script);
        }
        SDL_Surface* line = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), ink);
        if (run.script) {
            TTF_SetFontDirection(run.font, TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(run.font, "Zzzz");
        }
        if (line) {
            // Fonts of the chain differ in height: each run sits on the
            // first font's baseline.
            SDL_Rect to{x, at.y + TTF_FontAscent(d_runs.front().font) - TTF_FontAscent(run.font), 0,
                        0};
            SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(line, nullptr, target, &to);
            SDL_FreeSurface(line);
        }
        x += run.width;
    }
    SDL_SetClipRect(target, &previous);
}

std::string CascadeTextLine::FitWithEllipsis(const CascadeFont& font, const std::string& text,
                                             int width) {
    if (CascadeTextLine(font, text).Width() <= width) return text;
    if (CascadeTextLine(font, ELLIPSIS).Width() > width) return std::string();
    // The ends of the text's characters as a reader sees them, then the
    // longest start that fits with "..." after it, by halving.
    std::vector<size_t> ends;
    for (size_t at = 0; at < text.size();) {
        skip_character(text, &at);
        ends.push_back(at);
    }
    size_t low = 0;  // characters known to fit
    size_t high = ends.size();
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        const std::string tried = text.substr(0, ends[middle - 1]) + ELLIPSIS;
        if (CascadeTextLine(font, tried).Width() <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    std::string start = low == 0 ? std::string() : text.substr(0, ends[low - 1]);
    // "Abba ..." reads as a word followed by a separate mark.
    while (!start.empty() && start.back() == ' ') start.pop_back();
    return start + ELLIPSIS;
}
