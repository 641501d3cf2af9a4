// Text in every script: the font chain covers each one, lines stay in their
// boxes, "..." cuts fit and fall between characters, right-to-left text is placed and shaped as it
// reads.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_text_line.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};

struct Sample {
    const char* script;
    std::string text;
};

// The texts are UTF-8 bytes. A hex escape takes in every hex digit after it, so a plain letter
// from a to f straight after one needs the literal split in two.
const Sample SAMPLES[] = {
    {"Latin", "Bj\xC3\xB6rk Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xC3\x9E\xC3\xB3r"},
    {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80"},
    {"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
    {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xAD\x8C\xE6\x9B\xB2"},
    {"Japanese", "\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA \xE3\x82\xAB\xE3\x82\xBF"},
    {"Korean", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\x85\xB8\xEB\x9E\x98"},
    {"Arabic",
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
     "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
    {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
    {"emoji", "\xF0\x9F\x8E\xB5 \xF0\x9F\x98\x80"},
};

// Code points of a UTF-8 text the tests write themselves.
std::vector<char32_t> code_points(const std::string& text) {
    std::vector<char32_t> points;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The first byte tells the length: 0xD7 starts two bytes, 0xE4 three and 0xF0 four.
        // Continuation bytes are not checked, so the text must be well formed and start at a
        // character.
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length > text.size() - at) break;  // a sequence cut short ends the text
        // The mask keeps the value bits of the first byte, and each further byte adds six. For D7
        // A9 the mask is 0x1F, giving 0x17, and then 0x17 << 6 | 0x29 is 0x5E9.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) value = (value << 6) | (text[at + i] & 0x3F);
        points.push_back(value);
        at += length;
    }
    return points;
}

// The columns of `bitmap` that hold any ink, as a string of '#' and '.'.
std::string ink_columns(const CascadeBitmap& bitmap) {
    std::string columns;
    const CascadeRect rect = bitmap.GetRect();
    for (int x = 0; x < rect.width; ++x) {
        bool ink = false;
        // The shift drops the alpha byte, so opaque black counts as background. The inner loop
        // stops at the first inked pixel of a column.
        for (int y = 0; y < rect.height && !ink; ++y) ink = (bitmap.GetPixel(x, y) >> 8) != 0;
        columns += ink ? '#' : '.';
    }
    return columns;
}

// Draws a text into a fixed box and reduces it to its ink columns, so two drawings can be compared
// as strings and printed on failure. Differences in height alone do not show.
std::string drawn(const CascadeFont& font, const std::string& text) {
    CascadeBitmap bitmap;
    EXPECT_TRUE(bitmap.Create({400, 40}));
    bitmap.DrawText(font, {0, 0, 400, 40}, text, WHITE, CascadeBitmap::TEXT_VCENTER);
    return ink_columns(bitmap);
}

class TextLineTest : public testing::Test {
  protected:
    CascadeFont font{"system", 0, 26};
};

TEST_F(TextLineTest, TheFontChainHasEveryScript) {
    EXPECT_TRUE(CascadeFont::MissingFallbackFonts().empty())
        << "scripts/install-deps installs the fallback fonts";
    const std::vector<TTF_Font*> chain = font.GetFontChain();
    ASSERT_FALSE(chain.empty());
    for (const Sample& sample : SAMPLES) {
        for (char32_t c : code_points(sample.text)) {
            bool provided = false;
            // One font of the chain is enough for a code point, and different characters of a
            // sample may come from different fonts.
            for (TTF_Font* candidate : chain)
                provided = provided || TTF_GlyphIsProvided32(candidate, c);
            EXPECT_TRUE(provided) << sample.script << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST_F(TextLineTest, EveryScriptDrawsInsideItsBoxAndItsCutFits) {
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.script);
        const CascadeTextLine line(font, sample.text);
        EXPECT_GT(line.Width(), 0);

        CascadeBitmap bitmap;
        ASSERT_TRUE(bitmap.Create({300, 60}));
        // The box covers columns 50 to 109 of a bitmap 300 wide, so ink that spills out on either
        // side lands where the checks below can see it.
        const CascadeRect box{50, 10, 60, 40};
        bitmap.DrawText(font, box, sample.text, WHITE,
                        CascadeBitmap::TEXT_VCENTER | CascadeBitmap::TEXT_END_ELLIPSIS);
        std::string columns = ink_columns(bitmap);
        EXPECT_EQ(columns.substr(0, 50).find('#'), std::string::npos) << columns;
        EXPECT_EQ(columns.substr(110).find('#'), std::string::npos) << columns;
        // Something must also be drawn inside, or an empty picture would pass the two checks
        // above.
        EXPECT_NE(columns.substr(50, 60).find('#'), std::string::npos) << columns;

        const std::string cut = CascadeTextLine::FitWithEllipsis(font, sample.text, box.width);
        EXPECT_LE(CascadeTextLine(font, cut).Width(), box.width) << cut;
        // Whether a sample is wider than the box depends on the fonts, so both outcomes are
        // covered: a cut text ends in dots, a fitting one is unchanged.
        if (line.Width() > box.width) {
            EXPECT_EQ(cut.substr(cut.size() - 3), "...");
        } else {
            EXPECT_EQ(cut, sample.text);
        }
    }
    EXPECT_EQ(CascadeTextLine::FitWithEllipsis(font, "fits", 200), "fits");
}

// Long texts whose characters are more than one code point: a cut inside one
// strips an accent from its letter, a vowel sign from its Arabic letter, or
// splits an emoji sequence or a flag.
const Sample LONG_TEXTS[] = {
    {"Latin", "The Quick Brown Fox Jumps Over The Lazy Dog Again And Again"},
    {"accented, composed",
     "\xC3\x89l\xC3\xA9gie pour \xC3\xA0 jamais, Bj\xC3\xB6rk et "
     "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
    {"accented, decomposed",
     "E\xCC\x81le\xCC\x81gie a\xCC\x80 jamais e\xCC\x81te\xCC\x81 o\xCC\x88 u\xCC\x88 e\xCC\x81"},
    {"CJK",
     "\xE4\xB8\xAD\xE6\x96\x87\xE6\xAD\x8C\xE6\x9B\xB2\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C"
     "\xE3\x81\xAA\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xEB\x85\xB8\xEB\x9E\x98"},
    {"Arabic with vowel signs",
     "\xD9\x85\xD9\x8E\xD8\xB1\xD9\x92\xD8\xAD\xD9\x8E\xD8\xA8\xD9\x8B\xD8\xA7 "
     "\xD8\xA8\xD9\x90\xD8\xA7\xD9\x84\xD8\xB9\xD9\x8E\xD8\xA7\xD9\x84\xD9\x8E\xD9\x85\xD9\x90 "
     "\xD9\x85\xD9\x8E\xD8\xB1\xD9\x92\xD8\xAD\xD9\x8E\xD8\xA8\xD9\x8B\xD8\xA7"},
    {"emoji sequences",
     "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
     "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xE2\x9D\xA4\xEF\xB8\x8F "
     "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 "
     "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5"},
};

// Whether a text may be cut before the code point `c`, in the texts above:
// not before an accent, a vowel sign, a joiner, a skin tone or a variation
// selector.
bool may_cut_before(char32_t c) {
    // Only the marks that occur in LONG_TEXTS are listed, so a new text with another mark needs it
    // added here. Flag letters are absent because a cut before one is right or wrong depending on
    // how many precede it. The test counts those itself.
    const char32_t marks[] = {0x0300, 0x0301, 0x0308, 0x064B,  0x064E,
                              0x0650, 0x0652, 0x200D, 0x1F3FD, 0xFE0F};
    for (char32_t mark : marks) {
        if (c == mark) return false;
    }
    return true;
}

TEST_F(TextLineTest, ATooWideTextEndsInAnEllipsisBetweenCharactersAndFits) {
    // This is the least width at which a text that is too wide can still show anything, so it is
    // used as a boundary: exactly this width must give dots, and one less must give nothing.
    const int ellipsis = CascadeTextLine(font, "...").Width();
    for (const Sample& sample : LONG_TEXTS) {
        for (int width : {ellipsis, ellipsis + 9, 60, 97, 150, 233, 320}) {
            SCOPED_TRACE(std::string(sample.script) + " in " + std::to_string(width));
            const std::string cut = CascadeTextLine::FitWithEllipsis(font, sample.text, width);
            if (CascadeTextLine(font, sample.text).Width() <= width) {
                EXPECT_EQ(cut, sample.text) << "a text that fits stays whole";
                continue;
            }
            // Stops the test for a shorter result, because size() - 3 would wrap round in the
            // lines below.
            ASSERT_GE(cut.size(), 3u);
            EXPECT_EQ(cut.substr(cut.size() - 3), "...");
            EXPECT_LE(CascadeTextLine(font, cut).Width(), width) << cut;
            // What is left without the dots should be the start of the sample. Spaces dropped
            // before the dots are put back by the next loop: from "The..." comes "The", and then
            // "The " as the sample goes on with a space. The checks then look at the first
            // character that was really left out.
            std::string kept = cut.substr(0, cut.size() - 3);
            while (kept.size() < sample.text.size() && sample.text[kept.size()] == ' ') kept += ' ';
            // Comparing bytes shows that nothing was altered or reordered in the part that was
            // kept.
            ASSERT_EQ(sample.text.compare(0, kept.size(), kept), 0) << cut;
            const std::vector<char32_t> before = code_points(kept);
            const std::vector<char32_t> after = code_points(sample.text.substr(kept.size()));
            // Something must have been left out, and front() below may not be called on an empty
            // list.
            ASSERT_FALSE(after.empty());
            EXPECT_TRUE(may_cut_before(after.front())) << cut;
            // A joiner at the end would be half of an emoji sequence. Nothing is kept at all when
            // only the dots fit, hence the test for empty first.
            EXPECT_TRUE(before.empty() || before.back() != 0x200D) << cut;
            int flags = 0;  // regional indicators kept: a flag is two
            // The two flags side by side are four of these code points. Keeping none, two or four
            // is right, while one or three means that a flag was split.
            for (char32_t c : before) flags += c >= 0x1F1E6 && c <= 0x1F1FF;
            EXPECT_EQ(flags % 2, 0) << cut;
        }
        // These are the extremes: ample room returns the text untouched, and a width too small for
        // the dots returns nothing, not dots that stick out.
        EXPECT_EQ(CascadeTextLine::FitWithEllipsis(font, sample.text, 10000), sample.text);
        EXPECT_EQ(CascadeTextLine::FitWithEllipsis(font, sample.text, ellipsis - 1), "");
        EXPECT_EQ(CascadeTextLine::FitWithEllipsis(font, sample.text, 0), "");
    }
}

TEST_F(TextLineTest, EveryBoxedTextIsFittedWithOrWithoutTheEllipsisFlag) {
    const std::string text = "The Quick Brown Fox Jumps Over The Lazy Dog";
    const CascadeRect box{0, 0, 150, 40};
    // None of these formats has the ellipsis flag, yet drawing the whole text must give the same
    // ink as drawing the text already cut to the box.
    for (unsigned long format : {0ul, CascadeBitmap::TEXT_CENTER, CascadeBitmap::TEXT_RIGHT}) {
        SCOPED_TRACE(format);
        CascadeBitmap fitted, plain;
        ASSERT_TRUE(fitted.Create({150, 40}));
        ASSERT_TRUE(plain.Create({150, 40}));
        fitted.DrawText(font, box, CascadeTextLine::FitWithEllipsis(font, text, 150), WHITE,
                        format);
        plain.DrawText(font, box, text, WHITE, format);
        EXPECT_EQ(ink_columns(plain), ink_columns(fitted));
    }
}

TEST_F(TextLineTest, RightToLeftTextReadsFromTheRightAndArabicIsJoined) {
    // Hebrew then Latin, in a line that starts right to left, shows the Latin
    // word on the left: the same picture as the Latin-first line.
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    // Equal columns also mean that both lines start at the same edge: a line that begins right to
    // left is not moved to the other side of its box.
    EXPECT_EQ(drawn(font, hebrew + " Hello"), drawn(font, "Hello " + hebrew));

    // Joined Arabic letters are not their isolated forms side by side.
    const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
    int isolated = 0;
    // Each of the five letters takes two bytes in UTF-8, so steps of two measure every letter
    // alone, in its isolated form.
    for (size_t at = 0; at < arabic.size(); at += 2) {
        isolated += CascadeTextLine(font, arabic.substr(at, 2)).Width();
    }
    // Only a difference is asked for, since the joined width depends on the font's letter shapes.
    EXPECT_NE(CascadeTextLine(font, arabic).Width(), isolated);
}

}  // namespace
