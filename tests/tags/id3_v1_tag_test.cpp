// The ID3v1 block: it fills only what the record lacks.

#include "tests/tags/id3_fixtures.h"

namespace {

using V1TagTest = Id3Test;

TEST_F(V1TagTest, FillsEmptyFields) {
    parse_v1(id3v1_block({"Title", "Artist", "Album", "1999", 4, 17}));
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.album, "Album");
    EXPECT_STREQ(info.year, "1999");
    EXPECT_EQ(info.track, 4u);
    EXPECT_STREQ(info.genre, "17");
}

// 255 gets no special treatment: it becomes the text "255" like any other genre byte.
TEST_F(V1TagTest, GenreByteBecomesItsDecimalText) {
    struct Case {
        unsigned char genre;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {17, "17"}, {255, "255"}};
    for (const Case& c : cases) {
        // The block fills only an empty genre, so without this reset the later cases would still
        // see "0" from the first.
        info = {};
        Id3v1Fields fields;
        fields.genre = c.genre;
        parse_v1(id3v1_block(fields));
        EXPECT_STREQ(info.genre, c.text);
    }
}

TEST_F(V1TagTest, TextFieldsEndAtNulOrAtTheirSize) {
    struct Case {
        const char* name;
        std::string title;
        std::string expected;
    };
    const std::string full(30, 'T');
    const Case cases[] = {
        {"full 30 bytes, no NUL", full, full},  // must not run into the artist field
        {"ended by NUL", "abc", "abc"},
        {"trailing blanks kept", "abc   ", "abc   "},
        {"longer than the field", full + "cut", full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info = {};
        // A known artist right behind the title shows that the title's length doesn't shift the
        // fields after it.
        parse_v1(id3v1_block({c.title, "Artist", "", "", 0, 255}));
        EXPECT_STREQ(info.title, c.expected.c_str());
        EXPECT_STREQ(info.artist, "Artist");
    }
}

// The block holds "1999" directly followed by the comment's text, with no NUL between them, so the
// reader must stop by count.
TEST_F(V1TagTest, YearIsFourBytes) {
    parse_v1(id3v1_block({"", "", "", "19999", 0, 255}));
    EXPECT_STREQ(info.year, "1999");
}

// The genre is left out of these checks: the default byte 255 still gives the text "255".
TEST_F(V1TagTest, BlankFieldsLeaveTheRecordEmpty) {
    // So that the scanner can still name the song from its path.
    parse_v1(id3v1_block({}));
    EXPECT_EQ(info.title, nullptr);
    EXPECT_EQ(info.artist, nullptr);
    EXPECT_EQ(info.album, nullptr);
    EXPECT_EQ(info.year, nullptr);
    EXPECT_EQ(info.track, 0u);
}

TEST_F(V1TagTest, KeepsWhatTheRecordHolds) {
    info.title = pool_text("Kept title");
    info.artist = pool_text("Kept artist");
    info.album = pool_text("Kept album");
    info.year = pool_text("2001");
    info.genre = pool_text("Jazz");
    // Track number 5 under a play count of 2: a number that isn't 0 counts as present, so the
    // block's 9 is dropped.
    info.track = 2 * TRACK_PLAY_COUNT_ONE + 5;
    parse_v1(id3v1_block({"Title", "Artist", "Album", "1999", 9, 17}));
    EXPECT_STREQ(info.title, "Kept title");
    EXPECT_STREQ(info.artist, "Kept artist");
    EXPECT_STREQ(info.album, "Kept album");
    EXPECT_STREQ(info.year, "2001");
    EXPECT_STREQ(info.genre, "Jazz");
    EXPECT_EQ(info.track, 2 * TRACK_PLAY_COUNT_ONE + 5);
}

// Whether the track is missing is judged by the number part alone. A play count of 2 makes the
// whole field nonzero, yet the block's 9 is still added.
TEST_F(V1TagTest, TrackJoinsThePlayCount) {
    info.track = 2 * TRACK_PLAY_COUNT_ONE;
    parse_v1(id3v1_block({"", "", "", "", 9, 255}));
    EXPECT_EQ(info.track, 2 * TRACK_PLAY_COUNT_ONE + 9);
}

}  // namespace
