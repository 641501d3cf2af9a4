// The APE tag reader: footer, text items, pictures and damaged tags.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tags/ape_fixtures.h"

namespace {

const std::string AUDIO(64, 'a');  // stands for the audio before the tag

TEST_F(ApeTest, ReadsTheTextItems) {
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("Title", "The Title"), ape_item("Artist", "Someone"),
                                    ape_item("Album", "Record"), ape_item("Comment", "Nice"),
                                    ape_item("Year", "1999"), ape_item("Track", "5"),
                                    ape_item("Genre", "Jazz")})),
              1);
    EXPECT_STREQ(tags.GetTitle(), "The Title");
    EXPECT_STREQ(tags.GetArtist(), "Someone");
    EXPECT_STREQ(tags.GetAlbum(), "Record");
    EXPECT_STREQ(tags.GetComment(), "Nice");
    EXPECT_STREQ(tags.GetYear(), "1999");
    EXPECT_STREQ(tags.GetTrack(), "05");
    EXPECT_STREQ(tags.GetGenre(), "Jazz");
    EXPECT_EQ(tags.GetHasImage(), 0);
}

// Passing null makes read() call SetInputStream without an extension, so only the bytes can lead
// to the tag.
TEST_F(ApeTest, FindsTheTagByContentWithoutAnExtension) {
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("Title", "T")}), nullptr), 1);
    EXPECT_STREQ(tags.GetTitle(), "T");
}

// "Album Artist" and "ALBUMX" both begin with the album key and come after it, so a match on the
// prefix would overwrite "Right".
TEST_F(ApeTest, KeysIgnoreCaseButMatchWhole) {
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("TITLE", "Upper"), ape_item("Album", "Right"),
                                    ape_item("Album Artist", "Not the album"),
                                    ape_item("ALBUMX", "Nor this"), ape_item("artist", "After")})),
              1);
    EXPECT_STREQ(tags.GetTitle(), "Upper");
    EXPECT_STREQ(tags.GetAlbum(), "Right");
    EXPECT_STREQ(tags.GetArtist(), "After");

    // The same TagProcessor reads again, so "Lower" must also replace the title from the first
    // read.
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("title", "Lower")})), 1);
    EXPECT_STREQ(tags.GetTitle(), "Lower");
}

TEST_F(ApeTest, TrackTextIsRewrittenAsANumber) {
    struct Case {
        std::vector<std::string> items;
        const char* track;
    };
    // "12/15" keeps the number before the slash, and text without a number becomes "00". With no
    // track item the text is four spaces, not empty; as the processor is reused, that row also
    // shows that the "00" before it is gone.
    const Case cases[] = {
        {{ape_item("Track", "5")}, "05"},
        {{ape_item("Track", "12/15")}, "12"},
        {{ape_item("Track", "x")}, "00"},
        {{ape_item("Title", "No track")}, "    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        ASSERT_EQ(read(AUDIO + ape_tag(c.items)), 1);
        EXPECT_STREQ(tags.GetTrack(), c.track);
    }
}

// Covers four rules: a text is cut to TAG_TEXT_MAX characters, trailing spaces go, a zero byte
// ends it, and a repeated key overwrites the earlier value.
TEST_F(ApeTest, TextsAreCutAndTrimmed) {
    const std::string long_title(300, 't');
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("Title", long_title), ape_item("Year", "2001   "),
                                    ape_item("Artist", std::string("Stop\0here", 9)),
                                    ape_item("Genre", "First"), ape_item("Genre", "Second")})),
              1);
    EXPECT_EQ(tags.GetTitle(), long_title.substr(0, TAG_TEXT_MAX));
    EXPECT_STREQ(tags.GetYear(), "2001");
    EXPECT_STREQ(tags.GetArtist(), "Stop");
    EXPECT_STREQ(tags.GetGenre(), "Second");  // a later item wins
}

// The footer's size covers both items but its count is 1, so it is the count that ends the walk
// before the artist.
TEST_F(ApeTest, TakesNoMoreItemsThanTheFooterCounts) {
    std::string items = ape_item("Title", "One") + ape_item("Artist", "Two");
    ASSERT_EQ(read(AUDIO + items + ape_footer(static_cast<uint32_t>(items.size() + 32), 1)), 1);
    EXPECT_STREQ(tags.GetTitle(), "One");
    EXPECT_STREQ(tags.GetArtist(), "");
}

TEST_F(ApeTest, ApeTagBeforeAnId3v1TagWins) {
    // In both files of this test the footer starts 160 bytes from the end: its own 32 and the 128
    // after it. It is accepted when those 128 bytes are an ID3v1 tag and refused when they are
    // just filler.
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("Title", "From APE")}) + id3v1_tag("From ID3")), 1);
    EXPECT_STREQ(tags.GetTitle(), "From APE");

    // The footer is looked for 160 bytes from the end, not 32.
    ASSERT_EQ(read(AUDIO + ape_tag({ape_item("Title", "x")}) + std::string(128, 'z')), 0);
}

TEST_F(ApeTest, DamagedFootersGiveNoTag) {
    const std::string items = ape_item("Title", "T");
    // The size in a footer counts the items and the footer itself, here 15 + 32 = 47.
    const uint32_t size = static_cast<uint32_t>(items.size() + 32);
    struct Case {
        const char* name;
        std::string file;
    };
    // Size 32 leaves no room for items. The rows without AUDIO start with the tag itself, so
    // claiming 48 bytes where 47 exist reaches one byte before the start of the file.
    const Case cases[] = {
        {"version 3000", AUDIO + items + ape_footer(size, 1, 3000)},
        {"tag size 32", AUDIO + items + ape_footer(32, 1)},
        {"tag size 0", AUDIO + items + ape_footer(0, 1)},
        {"tag larger than the file", items + ape_footer(size + 1, 1)},
        {"largest tag, larger than the file", AUDIO + items + ape_footer(32 + 262143, 1)},
        {"tag larger than the file before ID3v1", items + ape_footer(size + 1, 1) + id3v1_tag("I")},
        {"footer alone, shorter than 32 bytes", ape_footer(size, 1).substr(0, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.file), 0);
        // The processor is shared by all rows, and a refused file must leave the title empty.
        EXPECT_STREQ(tags.GetTitle(), "");
    }
}

TEST_F(ApeTest, OversizeTagIsRefusedWithAMessage) {
    // An item with the key "Title" takes 14 bytes besides its value: 4 for the length, 4 for the
    // flags, 5 for the key and 1 for its zero. The items thus come to exactly 262144 bytes, the
    // smallest size that is refused.
    std::string items = ape_item("Title", std::string(262144 - 14, 'x'));
    ASSERT_EQ(items.size(), 262144u);
    std::string file = items + ape_footer(static_cast<uint32_t>(items.size() + 32), 1);
    // The capture must begin before the read, since the message goes to stderr during it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "APE tag present, but larger than storage space available\n");

    // One byte less fits.
    items = ape_item("Title", std::string(262143 - 14, 'x'));
    EXPECT_EQ(read(items + ape_footer(static_cast<uint32_t>(items.size() + 32), 1)), 1);
    EXPECT_EQ(strlen(tags.GetTitle()), TAG_TEXT_MAX);
}

TEST_F(ApeTest, ItemsThatLeaveTheTagEndTheWalk) {
    const std::string first = ape_item("Title", "Kept");
    struct Case {
        const char* name;
        std::string item;
    };
    // The first row claims 7 bytes where 6 are left. In the second, adding 0xFFFFFFFF to a 32-bit
    // position would wrap round to just before it and pass a careless bounds check. The third has
    // no zero byte before the items end, and the last holds 6 of the 8 bytes of an item's head.
    const Case cases[] = {
        {"value longer than the rest", le32(7) + le32(0) + "Artist" + '\0' + "abcdef"},
        {"value length wraps", le32(0xFFFFFFFF) + le32(0) + "Artist" + '\0' + "abc"},
        {"key without its zero byte", le32(1) + le32(0) + "Artist"},
        {"head cut short", le32(1) + std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string items = first + c.item;
        // The count of 5 is more than the items present, so the walk has to end at the damage and
        // not at the count. What was read before it is kept.
        ASSERT_EQ(read(AUDIO + items + ape_footer(static_cast<uint32_t>(items.size() + 32), 5)), 1);
        EXPECT_STREQ(tags.GetTitle(), "Kept");
        EXPECT_STREQ(tags.GetArtist(), "");
    }
}

TEST_F(ApeTest, EveryCutOfTheItemsIsSafe) {
    // The footer describes the bytes that are left; items cut anywhere.
    std::string items = ape_item("Title", "Title text") +
                        ape_item("Apic", std::string("\0image/png\0\3desc\0", 17) + "\x89PNGdata") +
                        ape_item("Cover Art (front)", std::string("c.jpg\0\xFF\xD8jpeg", 12)) +
                        ape_item("Artist", "Artist text");
    for (size_t cut = 0; cut <= items.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::string kept = items.substr(0, cut);
        int result = read(AUDIO + kept + ape_footer(static_cast<uint32_t>(cut + 32), 4));
        // With nothing kept the footer claims just its own 32 bytes and is refused. From one byte
        // on the tag counts as found, even when no whole item is left in it.
        EXPECT_EQ(result, cut > 0 ? 1 : 0);
        std::string artist = tags.GetArtist();
        // The artist is the last item, so it may appear only when nothing was cut; a partial text
        // would mean that a cut value was taken.
        EXPECT_TRUE(artist.empty() || artist == "Artist text");
    }
    // And every cut of the whole file.
    std::string file = AUDIO + items + ape_footer(static_cast<uint32_t>(items.size() + 32), 4);
    // The full length is left out because that file would be read successfully. Each shorter one
    // lacks at least the footer's last byte, so no footer stands at the end.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(read(file.substr(0, cut)), 0);
    }
}

}  // namespace
