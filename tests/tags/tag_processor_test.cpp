// The tag processor's core: choosing the format check by extension, the
// ID3v1 reader, the accessors' answers without a valid tag, and the shared
// utilities.

#include "tags/tag_processor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tags/tag_fixtures.h"

namespace {

// Opens the processor's flags and stream to the tests.
class ProbedProcessor : public TagProcessor {
  public:
    using TagProcessor::d_genre_index;
    using TagProcessor::d_image_type;
    using TagProcessor::d_input;
    using TagProcessor::d_track_number;
    using TagProcessor::d_tried_ape;
    using TagProcessor::d_tried_asf;
    using TagProcessor::d_tried_flac;
    using TagProcessor::d_tried_mp4;
    using TagProcessor::d_tried_ogg;
    using TagProcessor::d_tried_tta;

    // The one extension flag set, by name; "none" when none is, "several"
    // when more than one is.
    std::string tried() const {
        const std::pair<long, const char*> flags[] = {
            {d_tried_tta, "tta"}, {d_tried_ape, "ape"}, {d_tried_flac, "flac"},
            {d_tried_mp4, "mp4"}, {d_tried_ogg, "ogg"}, {d_tried_asf, "asf"},
        };
        // "none" also serves as the mark that no flag has been seen yet: the first flag set
        // replaces it, and a second one then finds another name there and ends in "several".
        std::string found = "none";
        for (const auto& [set, name] : flags) {
            if (!set) continue;
            if (found != "none") return "several";
            found = name;
        }
        return found;
    }
};

// 872 zero bytes and then the 128-byte tag. The zeros match none of the format signatures, so the
// ID3v1 reader is what finds something.
const std::string V1_ONLY_FILE = file_ending_in(v1_block(V1Fields{}), 1000);

TEST(TagProcessorDispatch, ExtensionChoosesTheFirstCheck) {
    struct Case {
        const char* extension;
        const char* tried;
    };
    // Case is ignored, and longer extensions can match by their start: "oggx" counts as ogg and
    // "wvc" as wv. A shorter one does not, so "fla" sets no flag. "mp4" and "ape" set none either,
    // although "m4a" and "mpc" choose the checks with those names.
    const Case cases[] = {
        {"flac", "flac"}, {"FLAC", "flac"}, {"ogg", "ogg"}, {"oggx", "ogg"}, {"OGG", "ogg"},
        {"mpc", "ape"},   {"wv", "ape"},    {"wvc", "ape"}, {"m4a", "mp4"},  {"M4A", "mp4"},
        {"tta", "tta"},   {"wma", "asf"},   {"m4b", "mp4"}, {"mp4", "none"}, {"ape", "none"},
        {"aac", "none"},  {"wav", "none"},  {"", "none"},   {"fla", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        BytesStream stream(V1_ONLY_FILE);
        ProbedProcessor tags;
        // Whatever check comes first, the ID3v1 tag is found in the end.
        EXPECT_EQ(tags.SetInputStream(stream.get(), c.extension), 1);
        // The flag outlives its failed check, and the checks that run after it set no flags of
        // their own, or this would read "several".
        EXPECT_EQ(tags.tried(), c.tried);
        EXPECT_STREQ(tags.GetTitle(), "Title");
        EXPECT_EQ(tags.d_input, stream.get());
    }
}

// A null extension counts as none given. Both calls use one processor and one stream, so the
// second must find the tag again wherever the first left the position.
TEST(TagProcessorDispatch, NoExtensionRunsEveryCheck) {
    BytesStream stream(V1_ONLY_FILE);
    ProbedProcessor tags;
    EXPECT_EQ(tags.SetInputStream(stream.get()), 1);
    EXPECT_EQ(tags.SetInputStream(stream.get(), nullptr), 1);
    EXPECT_EQ(tags.tried(), "none");
    EXPECT_STREQ(tags.GetArtist(), "Artist");
}

TEST(TagProcessorDispatch, UnrecognisedStreamIsDropped) {
    for (const char* extension : {"flac", "tta", "mp3"}) {
        SCOPED_TRACE(extension);
        BytesStream stream(std::string(1000, '\x55'));
        ProbedProcessor tags;
        EXPECT_EQ(tags.SetInputStream(stream.get(), extension), 0);
        // The stream ends with this pass of the loop, so a pointer kept here would dangle.
        EXPECT_EQ(tags.d_input, nullptr);
    }
    ProbedProcessor tags;
    EXPECT_EQ(tags.SetInputStream(nullptr, "flac"), 0);
}

// Reads `file` and returns the processor for inspection.
struct ReadV1 {
    explicit ReadV1(const std::string& file) : stream(file) {
        // The extension puts the TTA check first. It finds nothing in these files, and the read
        // falls through to ID3v1.
        result = tags.SetInputStream(stream.get(), "tta");
    }
    // Declared before the processor and so destroyed after it, because d_input points at this
    // stream for as long as the processor lives.
    BytesStream stream;
    ProbedProcessor tags;
    int result = 0;
};

// Spaces are cut at the end only: "Two  words " keeps both inner blanks. The track comes from the
// last comment byte, written with at least two digits, so 7 reads as "07".
TEST(TagProcessorId3v1, FieldsAreReadAndCut) {
    V1Fields fields;
    fields.title = "Title   ";
    fields.artist = std::string(30, 'A');
    fields.album = "Two  words ";
    fields.year = "2001";
    fields.comment = v11_comment("Comment  ", 7);
    ReadV1 read(file_ending_in(v1_block(fields), 500));
    ASSERT_EQ(read.result, 1);
    EXPECT_STREQ(read.tags.GetTitle(), "Title");
    // With a std::string on one side EXPECT_EQ compares the characters; between two char pointers
    // it would compare addresses.
    EXPECT_EQ(read.tags.GetArtist(), std::string(30, 'A'));
    EXPECT_STREQ(read.tags.GetAlbum(), "Two  words");
    EXPECT_STREQ(read.tags.GetYear(), "2001");
    EXPECT_STREQ(read.tags.GetComment(), "Comment");
    EXPECT_STREQ(read.tags.GetTrack(), "07");
    EXPECT_EQ(read.tags.d_track_number, 7);
    EXPECT_STREQ(read.tags.GetGenre(), "Rock");
    EXPECT_EQ(read.tags.d_genre_index, 17);
    EXPECT_EQ(read.tags.GetDurationInMilliseconds(), 0u);
}

// A full field has no zero of its own and the next field follows at once, so a reader that missed
// the 30-byte limit would run from the title's 'x' into "Artist". The comment has no zero at
// offset 28, so it is version 1.0 and all 30 bytes are text.
TEST(TagProcessorId3v1, FullFieldsComeThroughWhole) {
    V1Fields fields;
    fields.title = std::string(29, 'T') + 'x';
    fields.album = std::string(30, 'B');
    fields.comment = std::string(30, 'C');
    ReadV1 read(file_ending_in(v1_block(fields), 500));
    EXPECT_EQ(read.tags.GetTitle(), fields.title);
    EXPECT_EQ(read.tags.GetAlbum(), fields.album);
    EXPECT_EQ(read.tags.GetComment(), fields.comment);
}

TEST(TagProcessorId3v1, Genres) {
    struct Case {
        unsigned char genre;
        const char* text;
        int index;
    };
    const Case cases[] = {{0, "Blues", 0},
                          {147, "SynthPop", 147},
                          {148, "???", -1},
                          {200, "???", -1},
                          {255, "???", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.genre);
        V1Fields fields;
        fields.genre = c.genre;
        ReadV1 read(file_ending_in(v1_block(fields), 500));
        EXPECT_STREQ(read.tags.GetGenre(), c.text);
        EXPECT_EQ(read.tags.d_genre_index, c.index);
    }
}

TEST(TagProcessorId3v1, TrackText) {
    struct Case {
        const char* name;
        std::string comment;
        size_t file_size;
        const char* track;
        int number;
    };
    // Offset 28 of the comment decides: a zero there makes offset 29 the track, so the 'c' after
    // it reads as 99. Track 0 depends on the size of the whole file: at 65999 bytes it gives "00"
    // and 0, from 66000 on it counts as no track, which is four blanks and -1.
    const Case cases[] = {
        {"version 1.1 track 7", v11_comment("c", 7), 500, "07", 7},
        {"version 1.1 track 123", v11_comment("c", 123), 500, "123", 123},
        {"version 1.0 comment", std::string(30, 'c'), 500, "    ", -1},
        {"zero byte only at 28", std::string(28, 'c') + '\0' + 'c', 500, "99", 99},
        {"zero track, small file", v11_comment("c", 0), 65999, "00", 0},
        {"zero track, large file", v11_comment("c", 0), 66000, "    ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V1Fields fields;
        fields.comment = c.comment;
        ReadV1 read(file_ending_in(v1_block(fields), c.file_size));
        EXPECT_STREQ(read.tags.GetTrack(), c.track);
        EXPECT_EQ(read.tags.d_track_number, c.number);
    }
}

TEST(TagProcessorId3v1, EmptyOrDamagedTagReadsAsNoTag) {
    // The genre stays at 17, which shows that a genre alone does not make a tag.
    V1Fields empty{"", "", "", "", std::string(30, '\0'), 17};
    ReadV1 read(file_ending_in(v1_block(empty), 500));
    EXPECT_EQ(read.result, 0);
    EXPECT_STREQ(read.tags.GetTitle(), "");

    // A tag alone is a whole file; anything shorter is no tag.
    std::string block = v1_block(V1Fields{});
    EXPECT_EQ(ReadV1(block).result, 1);
    // Without its first byte the block is 127 bytes long and starts with "AG".
    EXPECT_EQ(ReadV1(block.substr(1)).result, 0);
    EXPECT_EQ(ReadV1("TAG").result, 0);
    EXPECT_EQ(ReadV1("").result, 0);
    // The marker is matched with its case, unlike the extension.
    EXPECT_EQ(ReadV1(file_ending_in("tag" + block.substr(3), 500)).result, 0);
}

TEST(TagProcessorAccessors, EmptyWithoutAValidTag) {
    auto expect_empty = [](ProbedProcessor& tags) {
        for (char* text : {tags.GetTitle(), tags.GetArtist(), tags.GetAlbum(), tags.GetComment(),
                           tags.GetGenre(), tags.GetYear(), tags.GetTrack()}) {
            // A failed ASSERT leaves only this lambda, and the test goes on after the call. It has
            // to come first, because the texts must be empty and not null.
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, "");
        }
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 0u);
        EXPECT_EQ(tags.GetHasImage(), 0);
    };
    ProbedProcessor tags;
    expect_empty(tags);

    BytesStream good(V1_ONLY_FILE);
    // Fills the fields first, so that the failed read after it shows whether anything of the
    // earlier tag is still given out.
    ASSERT_EQ(tags.SetInputStream(good.get(), "mp3"), 1);
    BytesStream bad(std::string(1000, '\x55'));
    EXPECT_EQ(tags.SetInputStream(bad.get(), "mp3"), 0);
    expect_empty(tags);
}

TEST(TagProcessorAccessors, ImageTypeAnswersWithoutAValidTag) {
    ProbedProcessor tags;
    // Set by hand, as no tag has been read. The type is given out as it stands, while GetHasImage
    // also asks for a valid tag and answers 0.
    tags.d_image_type = TAG_IMAGE_JPEG;
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_JPEG);
    EXPECT_EQ(tags.GetHasImage(), 0);

    EXPECT_EQ(tags.GetProcessImageEnabled(), 0);
    tags.SetProcessImage(true);
    BytesStream bad(std::string(1000, '\x55'));
    tags.SetInputStream(bad.get(), "mp3");
    // Attaching clears the results but keeps the picture switch.
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_NONE);
    EXPECT_EQ(tags.GetProcessImageEnabled(), 1);
}

TEST(TagProcessorUtilities, Integers) {
    // The last byte has its top bit set, so a reader that widened it as a signed char would spread
    // ones over the higher bits: the 32-bit read from offset 4 must be 0x88070605 and nothing
    // more.
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(TagProcessor::ReadLE16(bytes), 0x0201u);
    EXPECT_EQ(TagProcessor::ReadLE24(bytes), 0x030201ul);
    EXPECT_EQ(TagProcessor::ReadLE32(bytes), 0x04030201ul);
    EXPECT_EQ(TagProcessor::Read_LE_Uint32(bytes + 4), 0x88070605ul);
    EXPECT_EQ(TagProcessor::ReadLE64(bytes), 0x8807060504030201ull);
    EXPECT_EQ(TagProcessor::ReadBE24(bytes + 5), 0x060788ul);
}

TEST(TagProcessorUtilities, Matching) {
    const unsigned char data[] = {'A', 'b', '\0', 'X'};
    EXPECT_TRUE(TagProcessor::MatchTag(data, "Ab", 2));
    EXPECT_FALSE(TagProcessor::MatchTag(data, "AB", 2));
    // Bytes after a NUL still count.
    EXPECT_TRUE(TagProcessor::MatchTag(data, std::string("Ab\0X", 4).c_str(), 4));
    EXPECT_FALSE(TagProcessor::MatchTag(data, std::string("Ab\0Y", 4).c_str(), 4));
    EXPECT_TRUE(TagProcessor::MatchTagIgnoreCase(data, "aB", 2));
    EXPECT_FALSE(TagProcessor::MatchTagIgnoreCase(data, "aC", 2));
    // ... but not for the case-insensitive comparison, which stops there.
    EXPECT_TRUE(TagProcessor::MatchTagIgnoreCase(data, std::string("ab\0Y", 4).c_str(), 4));
}

TEST(TagProcessorUtilities, CopyAndCrop) {
    struct Case {
        std::string source;
        unsigned n;
        const char* copied;
    };
    // The text ends at the first zero or after n bytes, and the blanks before that end are cut
    // last: "ab ", a zero gives "ab". With n at 0 only the terminator is written.
    const Case cases[] = {
        {"abc  ", 5, "abc"},
        {"abcdef", 3, "abc"},
        {std::string("ab\0cd", 5), 5, "ab"},
        {std::string("a b \0x", 6), 6, "a b"},
        {"    ", 4, ""},
        {"", 0, ""},
        {std::string("ab \0", 4), 4, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied);
        // memcpy_crop writes up to n bytes and a terminator, so the buffer needs n + 1. The '#'
        // filling shows up in the comparison if the terminator is missing.
        std::string destination(c.n + 1, '#');
        TagProcessor::memcpy_crop(destination.data(),
                                  reinterpret_cast<const unsigned char*>(c.source.data()), c.n);
        EXPECT_STREQ(destination.c_str(), c.copied);
    }
}

TEST(TagProcessorUtilities, Utf16TextBecomesUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t length;
        bool read;
        const char* text;
    };
    const std::string hello("h\0e\0l\0l\0o\0", 10);
    // The length counts bytes, not units, and units are little-endian. The pair 3D D8 00 DE is
    // D83D DE00, or U+1F600, which takes four bytes in UTF-8. A short read gives false and an
    // empty text, not the part that was there.
    const Case cases[] = {
        {"ASCII", hello, 10, true, "hello"},
        // U+0100 has a zero low byte: the text goes on past it.
        {"zero low byte", std::string("\x00\x01x\0", 4), 4, true, "\xC4\x80x"},
        {"Cyrillic", std::string("\x1f\x04\x40\x04", 4), 4, true, "\xD0\x9F\xD1\x80"},
        {"surrogate pair", std::string("\x3d\xd8\x00\xde", 4), 4, true, "\xF0\x9F\x98\x80"},
        {"ends at a zero unit", std::string("a\0\0\0b\0", 6), 6, true, "a"},
        {"short read", hello.substr(0, 5), 10, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        ProbedProcessor tags;
        // Attached directly, since SetInputStream would run the format checks and drop a stream
        // without a tag.
        tags.d_input = stream.get();
        std::string text;
        EXPECT_EQ(tags.read_utf16le_text(c.length, &text), c.read);
        EXPECT_EQ(text, c.text);
        if (c.read) {
            // All the bytes asked for are consumed even when the text ends early: "a" and a zero
            // unit still move the position by 6, so a field behind the text is found at its place.
            EXPECT_EQ(stream.get()->GetPosition(), static_cast<uint64_t>(c.length));
        }
    }
}

TEST(TagProcessorUtilities, StoredTextsCutAtCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t capacity;
        const char* stored;
    };
    // The capacity includes the terminator, so 6 leaves 5 bytes: one three-byte character fits and
    // the second is dropped whole. In the last case the four-byte character does not fit after "a
    // ", and the blank is then cut as well, so trimming comes after shortening.
    const Case cases[] = {
        {"Bj\xC3\xB6rk  ", 16, "Bj\xC3\xB6rk"},
        {"Bj\xC3\xB6rk", 4, "Bj"},  // the two bytes of o-umlaut do not both fit
        {"\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5"},
        {"a \xF0\x9F\x98\x80", 6, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Exactly the capacity, one byte less than memcpy_crop would need for the same number, as
        // store_text counts the terminator in.
        std::string destination(c.capacity, '#');
        TagProcessor::store_text(destination.data(), c.capacity, c.text);
        EXPECT_STREQ(destination.c_str(), c.stored);
    }
}

}  // namespace
