// The comment fields: keys matched ignoring case, values cut to their
// buffers, every length from the file bounded by the stream.

#include <functional>

#include "tests/tags/vorbis_fixtures.h"

namespace {

using namespace std::string_literals;
using VorbisCommentTest = VorbisTest;

using Getter = std::function<const char*(TagProcessor&)>;
const Getter TITLE = [](TagProcessor& t) { return t.GetTitle(); };
const Getter ARTIST = [](TagProcessor& t) { return t.GetArtist(); };
const Getter ALBUM = [](TagProcessor& t) { return t.GetAlbum(); };
// Serves both DESCRIPTION and COMMENT, which fill the same buffer.
const Getter COMMENT = [](TagProcessor& t) { return t.GetComment(); };
const Getter GENRE = [](TagProcessor& t) { return t.GetGenre(); };
const Getter YEAR = [](TagProcessor& t) { return t.GetYear(); };
const Getter TRACK = [](TagProcessor& t) { return t.GetTrack(); };

TEST_F(VorbisCommentTest, EachKeyFillsItsBuffer) {
    struct Case {
        std::string field;
        Getter get;
        std::string expected;
    };
    // The longest texts kept are 8 bytes for the track, 20 for the year, 128 for the genre and 256
    // for the album. A date starting with four digits is cut to those, so thirty '1' give "1111",
    // while thirty 'x' are only cut to 20. The s suffix keeps the bytes behind the zero in the
    // field, which a plain literal would lose.
    const Case cases[] = {
        {"ALBUM=Album", ALBUM, "Album"},
        {"GENRE=Jazz", GENRE, "Jazz"},
        {"DATE=2001-05-06", YEAR, "2001"},  // a full date gives its year
        {"TRACKNUMBER=3/12", TRACK, "3/12"},
        {"TRACKNUMBER=123456789012", TRACK, "12345678"},
        {"TITLE=Title", TITLE, "Title"},
        {"title=Foo", TITLE, "Foo"},
        {"ARTIST=Artist", ARTIST, "Artist"},
        {"DESCRIPTION=About", COMMENT, "About"},
        {"COMMENT=x", COMMENT, "x"},
        {"Comment=y", COMMENT, "y"},
        {"TITLE=spaces   ", TITLE, "spaces"},
        {"TITLE=up to\0a zero byte"s, TITLE, "up to"},
        {"TITLE=", TITLE, ""},
        {"ARTIST=Bj\xc3\xb6rk", ARTIST, "Bj\xc3\xb6rk"},
        {"GENRE=" + std::string(200, 'g'), GENRE, std::string(128, 'g')},
        {"DATE=" + std::string(30, '1'), YEAR, "1111"},
        {"DATE=" + std::string(30, 'x'), YEAR, std::string(20, 'x')},
        {"ALBUM=" + std::string(300, 'a'), ALBUM, std::string(256, 'a')},
        {"DESCRIPTION=" + std::string(500, 'd'), COMMENT, std::string(500, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.substr(0, 24));
        // The result is 1 for "TITLE=" too: a known key makes the tag valid even when its value is
        // empty, unlike an ID3v1 block with empty fields.
        ASSERT_EQ(read(flac_with_comment(vorbis_body({c.field})), "flac"), 1);
        EXPECT_EQ(c.get(tags), c.expected);
    }
}

TEST_F(VorbisCommentTest, FieldsOutsideTheKeyTableAreNoTag) {
    // The whole key up to the '=' has to match: ALBUMARTIST is not taken for ALBUM, a leading
    // blank spoils TITLE, and TITLE without '=' is no field. With no known key the read returns 0,
    // as if there were no comment block.
    const std::vector<std::string> fields = {"ENCODER=x",     "TITLE", "TITL",    "ALBUMARTIST=y",
                                             "TRACKTOTAL=12", "",      " TITLE=z"};
    EXPECT_EQ(read(flac_with_comment(vorbis_body(fields)), "flac"), 0);
    EXPECT_STREQ(tags.GetTitle(), "");
    EXPECT_STREQ(tags.GetAlbum(), "");
}

// Order in the file decides, not the key: "Comment" replaces what "DESCRIPTION" stored, because
// both write to one buffer.
TEST_F(VorbisCommentTest, LaterFieldsWin) {
    ASSERT_EQ(read(flac_with_comment(vorbis_body(
                       {"TITLE=first", "DESCRIPTION=one", "TITLE=second", "Comment=two"})),
                   "flac"),
              1);
    EXPECT_STREQ(tags.GetTitle(), "second");
    EXPECT_STREQ(tags.GetComment(), "two");
}

TEST_F(VorbisCommentTest, LongFieldsAreReadInTheirFirst512Bytes) {
    // 600 bytes each: the value is cut to the key's buffer, or to what fits in
    // 512 bytes after the key, and the next field is still found.
    ASSERT_EQ(
        read(flac_with_comment(vorbis_body({"TITLE=" + std::string(594, 't'),
                                            "COMMENT=" + std::string(592, 'c'), "ARTIST=next"})),
             "flac"),
        1);
    EXPECT_EQ(std::string(tags.GetTitle()), std::string(256, 't'));
    // The key and its '=' take 8 of the 512 bytes, which leaves 504 for the value. The title has
    // 506 left but stops at its 256.
    EXPECT_EQ(std::string(tags.GetComment()), std::string(512 - 8, 'c'));
    // Found only if the reader moves on by the stated 600 bytes and not by the 512 it has looked
    // at.
    EXPECT_STREQ(tags.GetArtist(), "next");
}

TEST_F(VorbisCommentTest, VendorStringIsSkipped) {
    // The vendor text is 713 bytes long, more than a field's 512, and looks like a title, so it
    // must be passed over by its length and not be parsed.
    std::string body =
        vorbis_body_claiming(1, {"TITLE=after"}, "TITLE=vendor " + std::string(700, 'v'));
    ASSERT_EQ(read(flac_with_comment(body), "flac"), 1);
    EXPECT_STREQ(tags.GetTitle(), "after");
}

TEST_F(VorbisCommentTest, LengthsBeyondTheStreamEndTheRead) {
    // The stored fields are not kept: the whole read fails.
    struct Case {
        const char* name;
        std::string body;
    };
    // The counts and lengths are claims that only the stream's end can refute: with three fields
    // claimed and two present, reading the third length fails. In the 600-byte case "ARTIST=" and
    // 93 letters make the 100 bytes present. The last body is well formed, but has no field and so
    // gives 0 as well.
    const Case cases[] = {
        {"field count of 4 billion", vorbis_body_claiming(0xFFFFFFFF, {"TITLE=a", "ARTIST=b"})},
        {"field count one too many", vorbis_body_claiming(3, {"TITLE=a", "ARTIST=b"})},
        {"field of 4 billion bytes",
         vorbis_body_claiming(2, {"TITLE=a"}) + le32(0xFFFFFFFF) + "ARTIST=b"},
        {"field of 600 bytes, 100 present",
         vorbis_body_claiming(2, {"TITLE=a"}) + le32(600) + "ARTIST=" + std::string(93, 'b')},
        {"vendor of 4 billion bytes", le32(0xFFFFFFFF) + le32(1) + le32(7) + "TITLE=a"},
        {"no field count", le32(2) + "ab"},
        {"no fields", vorbis_body({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made the last block of the file, so that nothing follows the body.
        EXPECT_EQ(read(flac_with_comment(c.body), "flac"), 0);
    }
}

}  // namespace
