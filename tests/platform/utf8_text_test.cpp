// The text converter: every encoding the readers meet, byte-order marks,
// surrogate pairs, invalid bytes and cuts at a limit.

#include "platform/core/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the conversion of Latin-1, UTF-16 and unverified UTF-8 bytes to valid UTF-8, and the
// cutting of such text to a byte limit. Most tests are tables of input bytes and expected output.
// Two small helpers pass string bytes with their full size, so zero bytes inside a case reach the
// converter. The constant is U+FFFD in UTF-8, expected wherever input cannot be decoded.
const std::string FFFD = "\xEF\xBF\xBD";

std::string from_latin1(const std::string& bytes) {
    return utf8_from_latin1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string from_utf16(const std::string& bytes, Utf16Order order) {
    return utf8_from_utf16(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           order);
}

TEST(Utf8Text, Latin1BecomesUtf8) {
    EXPECT_EQ(from_latin1("Bj\xF6rk"), "Bj\xC3\xB6rk");
    EXPECT_EQ(from_latin1("plain"), "plain");
    // The size of 5 is explicit because a plain literal would already end at the zero byte and
    // prove nothing.
    EXPECT_EQ(from_latin1(std::string("ab\0cd", 5)), "ab") << "a zero byte ends the text";
    EXPECT_EQ(from_latin1("\xFF\x80"), "\xC3\xBF\xC2\x80");
    EXPECT_EQ(utf8_from_latin1(nullptr, 3), "");
}

TEST(Utf8Text, Utf16InEitherOrderWithOrWithoutAMark) {
    struct Case {
        const char* name;
        std::string bytes;
        Utf16Order order;
        std::string want;
    };
    // The first two rows pass the order opposite to their mark, so they succeed only if the mark
    // wins. The emoji's units D83C and DFB5 give 0x10000 + (0x3C << 10) + 0x3B5 = U+1F3B5. Some
    // literals are split because a following B, a or b would be read as part of the hex escape.
    const Case cases[] = {
        {"LE mark",
         std::string("\xFF\xFE"
                     "B\0j\0\xF6\0",
                     8),
         Utf16Order::BIG, "Bj\xC3\xB6"},
        {"BE mark", std::string("\xFE\xFF\0B\0j\0\xF6", 8), Utf16Order::LITTLE, "Bj\xC3\xB6"},
        {"BE without a mark", std::string("\x04\x1F\x04\x40", 4), Utf16Order::BIG,
         "\xD0\x9F\xD1\x80"},
        {"LE without a mark (ASF)", std::string("\x2C\x67\x5E\x4E", 4), Utf16Order::LITTLE,
         "\xE6\x9C\xAC\xE4\xB9\x9E"},
        {"surrogate pair: an emoji", std::string("\xFF\xFE\x3C\xD8\xB5\xDF", 6), Utf16Order::LITTLE,
         "\xF0\x9F\x8E\xB5"},
        {"lone high surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         Utf16Order::LITTLE, FFFD + "a"},
        {"lone low surrogate", std::string("\xB5\xDC", 2), Utf16Order::LITTLE, FFFD},
        {"zero unit ends", std::string("a\0\0\0b\0", 6), Utf16Order::LITTLE, "a"},
        {"odd last byte dropped", std::string("a\0b", 3), Utf16Order::LITTLE, "a"},
        {"a low byte of 0 is not an end", std::string("\x00\x01", 2), Utf16Order::LITTLE,
         "\xC4\x80"},
        {"only a mark", std::string("\xFF\xFE", 2), Utf16Order::LITTLE, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(from_utf16(c.bytes, c.order), c.want) << c.name;
}

TEST(Utf8Text, Utf8IsValidatedAndEachBadSequenceBecomesOneReplacement) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string want;
    };
    // C0 AF and E0 80 AF are longer spellings of the slash, ED A0 80 is U+D800 and F4 90 80 80 is
    // U+110000. Each gives one replacement for the whole sequence, not one per byte.
    const Case cases[] = {
        {"valid, four scripts", "Bj\xC3\xB6rk \xD0\x9F \xE6\x9C\xAC \xF0\x9F\x8E\xB5",
         "Bj\xC3\xB6rk \xD0\x9F \xE6\x9C\xAC \xF0\x9F\x8E\xB5"},
        {"mark dropped",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"latin-1 byte", "Bj\xF6rk", "Bj" + FFFD + "rk"},
        {"stray continuation",
         "a\x80"
         "b",
         "a" + FFFD + "b"},
        {"cut short at the end", "ab\xE6\x9C", "ab" + FFFD},
        {"overlong slash", "\xC0\xAF", FFFD},
        {"overlong three bytes", "\xE0\x80\xAF", FFFD},
        {"surrogate", "\xED\xA0\x80", FFFD},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", FFFD},
        {"zero ends", std::string("ab\0c", 4), "ab"},
    };
    for (const Case& c : cases) {
        std::string got = utf8_validated(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(got, c.want) << c.name;
        // Whatever the input was, the output must pass the strict check itself.
        EXPECT_TRUE(is_utf8(got.data(), got.size())) << c.name;
    }
    EXPECT_FALSE(is_utf8("Bj\xF6rk", 5));
    EXPECT_TRUE(is_utf8("", 0));
}

TEST(Utf8Text, OldBytesAreKeptWhenUtf8AndReadAsLatin1Otherwise) {
    EXPECT_EQ(utf8_or_latin1("Bj\xC3\xB6rk", 6), "Bj\xC3\xB6rk");
    EXPECT_EQ(utf8_or_latin1("Bj\xF6rk", 5), "Bj\xC3\xB6rk");
    // E9 with no continuation byte is not UTF-8, so the text is read as Latin-1, which stops at
    // the zero byte before "zz".
    EXPECT_EQ(utf8_or_latin1("caf\xE9\0zz", 7), "caf\xC3\xA9");
}

TEST(Utf8Text, LimitsCutAtACharacterBoundary) {
    // "aö本🎵": 1, 2, 3 and 4 bytes.
    const std::string text = "a\xC3\xB6\xE6\x9C\xAC\xF0\x9F\x8E\xB5";
    // Indexed by the limit. Characters end at bytes 1, 3, 6 and 10, so limits 6 to 9 all give 6,
    // and 11, beyond the text, gives its full size.
    const size_t want_for_limit[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (size_t limit = 0; limit < std::size(want_for_limit); ++limit) {
        EXPECT_EQ(utf8_cut_length(text.data(), text.size(), limit), want_for_limit[limit])
            << "limit " << limit;
    }
    // Six bytes would just hold the first three characters, but the NUL needs one. The limit is
    // therefore 5, and the cut falls back to 3.
    char buffer[6];
    utf8_copy_limited(buffer, sizeof buffer, text);
    EXPECT_STREQ(buffer, "a\xC3\xB6");
    utf8_copy_limited(buffer, 1, text);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
