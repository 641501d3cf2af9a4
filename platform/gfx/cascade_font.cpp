/*
 * Turns a font description into opened SDL_ttf handles, which one process-wide cache owns and
 * shares. GetTTFFont resolves the name to a file and asks the cache, which starts the font engine
 * on first need; GetFontChain adds the fallback fonts that open. Callers borrow the handles and
 * must drop them before CloseAll, which closes them all and stops the engine.
 */
#include "platform/gfx/cascade_font.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "diag/log.h"
#include "platform/core/cascade_mutex.h"

namespace {

constexpr const char* DEFAULT_SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* SYSTEM_FONT_PACKAGE = "fonts-dejavu-core";

// The fallback chain behind every font, in the order tried. DejaVu Sans
// itself covers Latin, Greek, Cyrillic, Arabic and Hebrew.
struct FallbackFont {
    const char* path;
    const char* package;
};
constexpr FallbackFont FALLBACK_FONTS[] = {
    // Chinese, Japanese kana and Korean Hangul in one small font.
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts-wqy-microhei"},
    // Emoji (drawn in one colour) and symbols.
    {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf", "fonts-symbola"},
};

using FontKey = std::tuple<std::string, int, bool>;

// Opened fonts, shared by every CascadeFont that asks for the same one.
class FontCache {
  public:
    ~FontCache() { CloseAll(); }

    // The font of `path` at `size`, opened on first use; null (one message
    // per file unless `quiet`) when it cannot be opened.
    TTF_Font* Get(const std::string& path, int size, bool bold, bool quiet = false) {
        CascadeLock guard(d_mutex);
        // Size and weight are part of the key because both are fixed in the opened handle: one
        // file at 20 and at 30 pixels takes two entries.
        FontKey key{path, size, bold};
        auto found = d_fonts.find(key);
        if (found != d_fonts.end()) return found->second;
        if (!d_engine_up) {
            // On failure d_engine_up stays false, so the next call tries to start the engine
            // again.
            if (TTF_Init() != 0) {
                LIRAVA_LOG(screen_domain, LOG_ALWAYS, "Font engine failed to start: %s\n",
                           TTF_GetError());
                return nullptr;
            }
            d_engine_up = true;
        }
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (!font) {
            // insert().second is true only for a path not reported before. `quiet` is tested
            // first, so a quiet failure does not use up the message a later normal request would
            // give. Failures are not cached: each request tries the file again.
            if (!quiet && d_reported.insert(path).second) {
                LIRAVA_LOG(screen_domain, LOG_ALWAYS, "Font %s cannot be opened: %s\n",
                           path.c_str(), TTF_GetError());
            }
            return nullptr;
        }
        // The style changes the handle itself, so a bold and a plain font must not share one.
        if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        d_fonts[key] = font;
        return font;
    }

    // Fonts are closed before TTF_Quit, since their handles depend on the running engine.
    // d_reported is kept, so a file already reported stays silent after a restart.
    void CloseAll() {
        CascadeLock guard(d_mutex);
        for (auto& entry : d_fonts) TTF_CloseFont(entry.second);
        d_fonts.clear();
        if (d_engine_up) TTF_Quit();
        d_engine_up = false;
    }

  private:
    CascadeMutex d_mutex;
    std::map<FontKey, TTF_Font*> d_fonts GUARDED_BY(d_mutex);
    std::set<std::string> d_reported GUARDED_BY(d_mutex);
    bool d_engine_up GUARDED_BY(d_mutex) = false;
};

FontCache& cache() {
    // Built on first use, which avoids depending on the initialisation order of other statics.
    static FontCache fonts;
    return fonts;
}

}  // namespace

void CascadeFont::SetAttributes(const Attributes& attributes) {
    d_attributes = attributes;
    if (d_attributes.size < 1) d_attributes.size = 1;
    if (d_attributes.size > MAX_SIZE) d_attributes.size = MAX_SIZE;
}

void CascadeFont::SetAttributes(const char* name, unsigned long flags, int size) {
    Attributes attributes;
    attributes.name = CascadeString(name);
    attributes.flags = flags;
    attributes.size = size;
    SetAttributes(attributes);
}

CascadeFont CascadeFont::Scaled(double factor) const {
    Attributes scaled = d_attributes;
    // Rounded to the nearest pixel: 15 at 1.5 is 22.5 and becomes 23. SetAttributes then clamps,
    // so 300 at 2.0 ends at 400 and a tiny factor still gives 1.
    scaled.size = static_cast<int>(std::lround(d_attributes.size * factor));
    CascadeFont font;
    font.SetAttributes(scaled);
    return font;
}

std::string CascadeFont::FilePath() const {
    if (d_attributes.name == "system" || d_attributes.name.IsEmpty()) return SystemFontPath();
    return d_attributes.name.str();
}

TTF_Font* CascadeFont::GetTTFFont() const {
    return cache().Get(FilePath(), d_attributes.size, (d_attributes.flags & FONT_BOLD) != 0);
}

std::vector<TTF_Font*> CascadeFont::GetFontChain() const {
    std::vector<TTF_Font*> chain;
    TTF_Font* own = GetTTFFont();
    // Without its own font the chain is empty, even if fallbacks are installed; otherwise the
    // first entry is the font asked for.
    if (!own) return chain;
    chain.push_back(own);
    const bool bold = (d_attributes.flags & FONT_BOLD) != 0;
    for (const FallbackFont& fallback : FALLBACK_FONTS) {
        // A missing fallback is reported once, at the start, by
        // MissingFallbackFonts: not at every line drawn.
        if (TTF_Font* font = cache().Get(fallback.path, d_attributes.size, bold, true)) {
            chain.push_back(font);
        }
    }
    return chain;
}

std::vector<std::string> CascadeFont::MissingFallbackFonts() {
    std::vector<std::string> missing;
    for (const FallbackFont& fallback : FALLBACK_FONTS) {
        // Tests only that the file is readable, so it needs neither the engine nor the cache; a
        // damaged file is not noticed here.
        if (access(fallback.path, R_OK) != 0) {
            missing.push_back(std::string(fallback.path) + " (" + fallback.package + ")");
        }
    }
    return missing;
}

int CascadeFont::GetLineHeight() const {
    TTF_Font* font = GetTTFFont();
    return font ? TTF_FontLineSkip(font) : 0;
}

std::string CascadeFont::SystemFontPath() {
    const char* chosen = getenv("CASCADE_SYSTEM_FONT");
    // A variable set to an empty string counts as unset.
    return chosen && *chosen ? chosen : DEFAULT_SYSTEM_FONT;
}

bool CascadeFont::CheckSystemFont(std::string& error) {
    // Size 20 is just a size to open the file at; on success the handle stays in the cache.
    CascadeFont probe("system", 0, 20);
    if (probe.GetTTFFont()) return true;
    error = "the system font " + SystemFontPath() + " cannot be opened; install the package " +
            SYSTEM_FONT_PACKAGE + " (or name a TrueType file in CASCADE_SYSTEM_FONT)";
    return false;
}

void CascadeFont::CloseAll() {
    cache().CloseAll();
}
