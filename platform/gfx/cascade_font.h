#pragma once
// A font by name, weight and size. "system" is DejaVu Sans (Debian package
// fonts-dejavu-core, /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, or the
// file CASCADE_SYSTEM_FONT names); any other name is the path of a TrueType
// file. The font file is opened on first use and shared by every CascadeFont
// of the same file, weight and size.
//
// Behind every font stands a chain of fallback fonts for the scripts it
// lacks (Chinese, Japanese and Korean; emoji and symbols): text is drawn
// with the first font of the chain that has each character.

#include <string>
#include <vector>

#include "platform/core/cascade_string.h"

typedef struct _TTF_Font TTF_Font;

class CascadeFont {
  public:
    // Weight flags.
    static constexpr unsigned long FONT_BOLD = 0x1;

    struct Attributes {
        CascadeString name{"system"};
        unsigned long flags = 0;
        int size = 20;  // pixels per em, 1..MAX_SIZE
    };
    static constexpr int MAX_SIZE = 400;

    CascadeFont() = default;
    CascadeFont(const char* name, unsigned long flags, int size) {
        SetAttributes(name, flags, size);
    }

    // A size outside 1..MAX_SIZE is clamped into it.
    void SetAttributes(const Attributes& attributes);
    void SetAttributes(const char* name, unsigned long flags, int size);
    void GetAttributes(Attributes& attributes) const { attributes = d_attributes; }
    const Attributes& GetAttributes() const { return d_attributes; }
    // The same font at `factor` times its size, rounded (and clamped as
    // above): text drawn on a screen composed at that scale.
    CascadeFont Scaled(double factor) const;

    // The opened font for drawing, on the framework thread only; null (with
    // one message per file on standard output) when the file cannot be opened.
    TTF_Font* GetTTFFont() const;
    // The font itself, then each fallback font whose file is installed, at
    // the same size and weight; on the framework thread only. Empty when the
    // font itself cannot be opened.
    std::vector<TTF_Font*> GetFontChain() const;
    // Height of a line of this font in pixels; 0 when it cannot be opened.
    int GetLineHeight() const;

    // The file "system" stands for.
    static std::string SystemFontPath();
    // True when the system font can be opened; otherwise `error` says which
    // file is missing and which package provides it.
    static bool CheckSystemFont(std::string& error);
    // The fallback fonts that are not installed, each as "file (package)";
    // empty when all are.
    static std::vector<std::string> MissingFallbackFonts();
    // Closes every opened font and the font engine (the end of the run); a
    // later use opens them again.
    static void CloseAll();

  private:
    std::string FilePath() const;

    Attributes d_attributes;
};
