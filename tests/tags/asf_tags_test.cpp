// The ASF reader on files built byte by byte: where each text goes, how the
// track number and the duration come out, and what damaged files give.

#include <cstring>
#include <string>
#include <vector>

#include "tests/tags/asf_fixture.h"

namespace {

using namespace asf_builder;

// A file with every text the reader knows.
std::string full_file(const std::string& title) {
    // The play time counts 100 ns units and the preroll milliseconds, so 1234567890 / 10000 =
    // 123456 ms, less 3000.
    return file({content_description(title, "Author", "(c) Someone", "A comment", "5 stars"),
                 extended_content({text("WM/AlbumTitle", "Album"), text("WM/Genre", "Jazz"),
                                   text("WM/Year", "1999"), dword("WM/TrackNumber", 3)}),
                 file_properties(1234567890, 3000)});
}

// The null extension goes through the overload of SetInputStream that takes only the stream. The
// numeric track 3 comes out as "03", padded to two digits.
TEST_F(AsfTagsTest, ReadsEveryNameTheTrackAndTheDuration) {
    const std::string title(40, 'T');
    const char* extensions[] = {"wma", "WMA", nullptr};
    for (const char* extension : extensions) {
        SCOPED_TRACE(extension ? extension : "no extension");
        ASSERT_EQ(read(full_file(title), extension), 1);
        EXPECT_STREQ(tags.GetTitle(), title.c_str());
        EXPECT_STREQ(tags.GetArtist(), "Author");
        EXPECT_STREQ(tags.GetComment(), "A comment");
        EXPECT_STREQ(tags.GetAlbum(), "Album");
        EXPECT_STREQ(tags.GetGenre(), "Jazz");
        EXPECT_STREQ(tags.GetYear(), "1999");
        EXPECT_STREQ(tags.GetTrack(), "03");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 120456u);  // 123456 - 3000
        EXPECT_EQ(tags.GetHasImage(), 0);
    }
}

// Each input fails in its own way: one wrong bit in the last identifier byte, a valid identifier
// of another object at the start, fewer bytes than the 16 of an identifier, and nothing at all.
// The title must be empty after these failures.
TEST_F(AsfTagsTest, OtherFilesAreNotTakenForAsf) {
    std::string almost = full_file("Title");
    almost[15] ^= 1;  // the last byte of the Header Object's identifier
    EXPECT_EQ(read(almost), 0);
    EXPECT_EQ(read(CONTENT_DESCRIPTION_ID + std::string(64, '\0')), 0);
    EXPECT_EQ(read(std::string(10, '\x30')), 0);
    EXPECT_EQ(read(""), 0);
    EXPECT_STREQ(tags.GetTitle(), "");
}

TEST_F(AsfTagsTest, DurationIsPlayTimeLessPreroll) {
    struct Case {
        uint64_t play;  // 100 ns units
        uint64_t preroll;
        unsigned long expected;
    };
    // Play time is cut to whole milliseconds, so 10009999 gives 1000, not 1001. In the last case
    // 2000 ms less 5000 must stop at 0, as an unsigned subtraction would wrap to a huge duration.
    const Case cases[] = {
        {1234567890, 3000, 120456},
        {10009999, 0, 1000},
        {20000000, 5000, 0},  // a preroll longer than the play time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        ASSERT_EQ(read(file({content_description("T", ""), file_properties(c.play, c.preroll)})),
                  1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.expected);
    }
}

// A text value fills both the track text and the number, while BOOL, WORD and QWORD values fill
// only the text and leave the number 0. The cut to 8 characters comes first: "123456789" becomes
// "12345678" and the number is 12345678. A DWORD with only 2 bytes gives neither.
TEST_F(AsfTagsTest, TrackNumberFromTextOrNumber) {
    struct Case {
        const char* name;
        Descriptor track;
        const char* text;
        int number;
    };
    const Case cases[] = {
        {"text with a total", text("WM/TrackNumber", "7/12"), "07", 7},
        {"two digits", text("WM/TrackNumber", "12"), "12", 12},
        {"cut to 8 characters", text("WM/TrackNumber", "123456789"), "12345678", 12345678},
        {"no digits", text("WM/TrackNumber", "side B"), "00", 0},
        {"BOOL", {utf16("WM/TrackNumber"), 2, le(1, 4)}, "01", 0},
        {"WORD", {utf16("WM/TrackNumber"), 5, le(4, 2)}, "04", 0},
        {"QWORD cut to 8", {utf16("WM/TrackNumber"), 4, le(123456789012, 8)}, "12345678", 0},
        {"DWORD shorter than its type", {utf16("WM/TrackNumber"), 3, le(9, 2)}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The album after the track shows that the stream stayed in step.
        ASSERT_EQ(read(file({extended_content({c.track, text("WM/AlbumTitle", "After")})})), 1);
        EXPECT_STREQ(tags.GetTrack(), c.text);
        EXPECT_EQ(tags.track_number(), c.number);
        EXPECT_STREQ(tags.GetAlbum(), "After");
    }
}

// A descriptor matches when its name begins with the known word in the same case. "WM/GenreID"
// therefore counts as "WM/Genre", and the later of the two values stays. "WM/Gen" is too short to
// match. Text is taken from both string and byte array values, but a DWORD under a text name is
// ignored.
TEST_F(AsfTagsTest, NamesMatchByTheirBeginningAndCase) {
    struct Case {
        const char* name;
        std::vector<Descriptor> descriptors;
        const char* genre;
    };
    const Case cases[] = {
        {"a longer name replaces the genre",
         {text("WM/Genre", "Jazz"), text("WM/GenreID", "8")},
         "8"},
        {"lower case is another name", {text("wm/genre", "Jazz")}, ""},
        {"a name shorter than the word", {text("WM/Gen", "Jazz")}, ""},
        {"an empty name", {{"", 0, utf16("Jazz")}}, ""},
        {"a lone last name byte is dropped",
         {{utf16("WM/Genre", false) + "x", 0, utf16("Jazz")}},
         "Jazz"},
        {"a name without its terminator", {{utf16("WM/Genre", false), 0, utf16("Jazz")}}, "Jazz"},
        {"a byte array value", {{utf16("WM/Genre"), 1, utf16("Rock")}}, "Rock"},
        {"a number where text is wanted", {dword("WM/Genre", 7)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Descriptor> descriptors = c.descriptors;
        // The year makes the file count as tagged even where the genre stays empty, and shows that
        // the next descriptor is still found after an odd one.
        descriptors.push_back(text("WM/Year", "2001"));
        ASSERT_EQ(read(file({extended_content(descriptors)})), 1);
        EXPECT_STREQ(tags.GetGenre(), c.genre);
        EXPECT_STREQ(tags.GetYear(), "2001");
    }
}

// Each text is longer than its limit, so the lengths below are the limits without the terminator:
// a 300-character title is cut to 256, a 600-character comment to 512, a 200-character genre to
// 128 and a 30-character year to 20.
TEST_F(AsfTagsTest, TextsAreCutToTheirBuffers) {
    const std::string long_text(700, 'x');
    ASSERT_EQ(read(file({content_description(long_text.substr(0, 300), long_text.substr(0, 300), "",
                                             long_text.substr(0, 600)),
                         extended_content({text("WM/AlbumTitle", long_text.substr(0, 300)),
                                           text("WM/Genre", long_text.substr(0, 200)),
                                           text("WM/Year", long_text.substr(0, 30))})})),
              1);
    EXPECT_EQ(strlen(tags.GetTitle()), 256u);
    EXPECT_EQ(strlen(tags.GetArtist()), 256u);
    EXPECT_EQ(strlen(tags.GetComment()), 512u);
    EXPECT_EQ(strlen(tags.GetAlbum()), 256u);
    EXPECT_EQ(strlen(tags.GetGenre()), 128u);
    EXPECT_EQ(strlen(tags.GetYear()), 20u);
}

TEST_F(AsfTagsTest, TrailingSpacesGoAndEmptyTextsAreNoTag) {
    ASSERT_EQ(read(file({content_description("Title  ", ""),
                         extended_content({text("WM/AlbumTitle", "Album   ")})})),
              1);
    EXPECT_STREQ(tags.GetTitle(), "Title");
    EXPECT_STREQ(tags.GetAlbum(), "Album");

    // Neither a duration alone nor a descriptor with an unknown name makes a tag.
    EXPECT_EQ(read(file({content_description("", ""), file_properties(1234567890, 0)})), 0);
    EXPECT_EQ(read(file({extended_content({text("WM/Composer", "Someone")})})), 0);
}

// The 22 bytes before the nested object fill the extension's fixed fields. The nested title is the
// only text in the file, so a reader that went down into the extension would return 1.
TEST_F(AsfTagsTest, TextsOnlyInTheHeaderExtensionAreNotRead) {
    std::string inner = content_description("Hidden", "Hidden");
    EXPECT_EQ(read(file({object(HEADER_EXTENSION_ID, std::string(22, '\0') + inner)})), 0);
}

// The codes used elsewhere in these tests run from 0 to 5, so 6 is the first one beyond them. The
// title and album come before the bad descriptor, yet the whole read must report 0.
TEST_F(AsfTagsTest, AnUnknownValueTypeLeavesTheTagUnread) {
    for (unsigned type : {6u, 0xffffu}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(read(file({content_description("Title", "Author"),
                             extended_content({text("WM/AlbumTitle", "Album"),
                                               {utf16("WM/Whatever"), type, le(1, 4)}})})),
                  0);
    }
}

// Offsets in the file made by damage_base().
constexpr size_t HEADER_SIZE_AT = 16, COUNT_AT = 24, FIRST_CHILD_AT = 30;
// An object starts with a 16-byte identifier and an 8-byte size, so the size of the first child
// lies at 30 + 16 = 46 and its content begins at 54.
constexpr size_t FIRST_CHILD_SIZE_AT = FIRST_CHILD_AT + 16;
// The first descriptor's name length, after the descriptor count.
constexpr size_t NAME_LENGTH_AT = FIRST_CHILD_AT + 24 + 2;

// The extended content must stay the first child, because the offsets above point at its size, its
// descriptor count at 54 and its first name length at 56.
std::string damage_base() {
    return file({extended_content({text("WM/AlbumTitle", "Album"), text("WM/Genre", "Jazz")}),
                 content_description("Title", "Author"), file_properties(1234567890, 3000)});
}

// Overwrites `size` bytes in little-endian order without changing the file's length, so that only
// the chosen field is wrong.
void put(std::string& bytes, size_t at, uint64_t value, int size) {
    bytes.replace(at, size, le(value, size));
}

// The damage lies in the header or in the first child, while a sound title and author follow.
// Those later texts must not rescue the file: the result is still 0.
TEST_F(AsfTagsTest, DamagedFilesGiveNoTag) {
    struct Case {
        const char* name;
        size_t at;
        uint64_t value;
        int size;
    };
    const Case cases[] = {
        {"header larger than the file", HEADER_SIZE_AT, 1 << 20, 8},
        {"4 billion children", COUNT_AT, 0xffffffff, 4},
        {"child of size 0", FIRST_CHILD_SIZE_AT, 0, 8},
        {"child smaller than its header", FIRST_CHILD_SIZE_AT, 23, 8},
        {"child larger than the header", FIRST_CHILD_SIZE_AT, 1 << 20, 8},
        {"child size near 2^64", FIRST_CHILD_SIZE_AT, ~0ull, 8},
        {"65535 descriptors", FIRST_CHILD_AT + 24, 0xffff, 2},
        {"name longer than the file", NAME_LENGTH_AT, 0xffff, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = damage_base();
        put(bytes, c.at, c.value, c.size);
        EXPECT_EQ(read(bytes), 0);
    }
    ASSERT_EQ(read(damage_base()), 1);  // the base itself is sound
}

// The cuts go from an empty file to one byte short. The last ones fall in the file properties,
// after the texts, so texts already read do not make a truncated file count.
TEST_F(AsfTagsTest, TruncatedFilesGiveNoTag) {
    const std::string whole = damage_base();
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(read(whole.substr(0, size)), 0);
    }
}

TEST_F(AsfTagsTest, TextLengthsPastTheObjectStayBounded) {
    // Lengths that run past the object and the file: a partial text at most.
    std::string bytes = file({content_description("Title", "Author", "", "Words")});
    // The title's length is the first field of the content description, at offset 54; 0xffff
    // reaches beyond the end of the file.
    put(bytes, FIRST_CHILD_AT + 24, 0xffff, 2);  // the title's length
    // The return value is left unchecked because either result is acceptable; what matters is that
    // the title stays bounded and that no comment is made up from the bytes it ran over.
    read(bytes);
    EXPECT_LE(strlen(tags.GetTitle()), 255u);
    EXPECT_EQ(strlen(tags.GetComment()), 0u);
}

}  // namespace
