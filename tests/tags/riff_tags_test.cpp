// The tags of a RIFF/WAVE file's chunks: the LIST/INFO texts, the ID3 chunk,
// odd sizes padded, damaged sizes read as far as the file holds.

#include "tags/riff/riff_tags.h"

#include <gtest/gtest.h>

#include <string>

#include "library/library_text.h"
#include "tags/generic_parse.h"
#include "tests/tags/id3_fixtures.h"
#include "tests/tags/tag_fixtures.h"
#include "tests/tags/wav_fixtures.h"

namespace {

// An INFO entry: its text with the closing zero, padded to even.
std::string info_entry(const std::string& id, const std::string& text) {
    // The zero counts in the chunk's size, the pad byte does not: "Title" makes a body of 6 bytes
    // and needs no pad, "Jazz" makes 5 and gets one after the chunk. Without the pad the next
    // entry would start at an odd offset.
    std::string body = text + '\0';
    return riff_chunk(id, body) + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string info_list(const std::string& entries) {
    // The four-byte type is part of the LIST body. Entries from info_entry are even in length, so
    // a list made of them ends even and needs no pad of its own.
    return riff_chunk("LIST", "INFO" + entries);
}

// Two channels of 16-bit samples at 44100 Hz come to 176400 bytes a second, which sets the
// duration expected from the 176400-byte data chunk further down.
const std::string FMT = riff_chunk("fmt ", pcm_format(2, 44100, 16));
const std::string DATA = riff_chunk("data", std::string(16, '\0'));

TEST(RiffTags, InfoTextsAndTheId3ChunkFromTheChunkList) {
    const std::string full = info_entry("INAM", "Title") + info_entry("IART", "Artist") +
                             info_entry("IPRD", "Album") + info_entry("ICRD", "1999-05-12") +
                             info_entry("IGNR", "Jazz") + info_entry("ITRK", "4/12");
    const std::string tag = id3v2_tag(id3v2_text_frame("TIT2", "T"));
    struct Case {
        const char* name;
        std::string bytes;
        bool is_wave;
        RiffInfoTexts info;
        bool has_id3;
    };
    // The expected texts run title, artist, album, year, genre, track. A list or entry with too
    // large a size is cut to what is there: the INAM entry claiming 500 bytes still gives "Cut",
    // and the LIST claiming 100 with 16 present is still read. The oversized data chunk takes in
    // the rest of the file instead, so the list behind it is not reached and the title stays
    // empty.
    const Case cases[] = {
        {"every INFO text",
         wave_file(FMT + info_list(full) + DATA),
         true,
         {"Title", "Artist", "Album", "1999", "Jazz", 4},
         false},
        {"part number when no track",
         wave_file(FMT + info_list(info_entry("IPRT", "7")) + DATA),
         true,
         {"", "", "", "", "", 7},
         false},
        {"track over part",
         wave_file(info_list(info_entry("IPRT", "7") + info_entry("ITRK", "2"))),
         true,
         {"", "", "", "", "", 2},
         false},
        {"a year that is no date stays",
         wave_file(info_list(info_entry("ICRD", "May 99"))),
         true,
         {"", "", "", "May 99", "", 0},
         false},
        {"Latin-1 and UTF-8 texts",
         wave_file(info_list(info_entry("INAM", "Bj\xf6rk") + info_entry("IART", "Бьорк"))),
         true,
         {"Bj\xc3\xb6rk", "Бьорк", "", "", "", 0},
         false},
        {"odd sizes padded (text without its zero)",
         wave_file(riff_chunk("JUNK", "odd") + std::string(1, '\0') +
                   info_list(riff_chunk("INAM", "abc") + std::string(1, '\0') +
                             info_entry("IART", "Artist")) +
                   riff_chunk("id3 ", tag)),
         true,
         {"abc", "Artist", "", "", "", 0},
         true},
        {"upper-case ID3 chunk after the data",
         wave_file(FMT + DATA + riff_chunk("ID3 ", tag)),
         true,
         {},
         true},
        {"a LIST of another type",
         wave_file(riff_chunk("LIST", "adtl" + info_entry("INAM", "x"))),
         true,
         {},
         false},
        {"an entry claiming past its list",
         wave_file(info_list(info_entry("IART", "Artist") + riff_chunk("INAM", 500, "Cut"))),
         true,
         {"Cut", "Artist", "", "", "", 0},
         false},
        {"a data chunk claiming past the end stops the walk",
         wave_file(FMT + riff_chunk("data", 1u << 30, "") + info_list(info_entry("INAM", "x"))),
         true,
         {},
         false},
        {"a list cut short",
         wave_file(riff_chunk("LIST", 100, "INFO" + info_entry("INAM", "Cut"))),
         true,
         {"Cut", "", "", "", "", 0},
         false},
        {"a list too short for its type", wave_file(riff_chunk("LIST", "IN")), true, {}, false},
        {"not WAVE", "RIFF" + le32(4) + "AVI ", false, {}, false},
        {"empty", "", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        RiffTags tags;
        // A mismatch here ends the whole test, so the cases after it do not run. The fields below
        // are compared for streams that are not WAVE too, which must leave them empty.
        ASSERT_EQ(read_riff_tags(stream.get(), &tags), c.is_wave);
        EXPECT_EQ(tags.info.title, c.info.title);
        EXPECT_EQ(tags.info.artist, c.info.artist);
        EXPECT_EQ(tags.info.album, c.info.album);
        EXPECT_EQ(tags.info.year, c.info.year);
        EXPECT_EQ(tags.info.genre, c.info.genre);
        EXPECT_EQ(tags.info.track, c.info.track);
        EXPECT_EQ(tags.id3_size > 0, c.has_id3);
    }
}

class WavChunkTagsTest : public ::testing::Test {
  protected:
    // The stream is gone when this returns and the tests look at info afterwards, so the texts in
    // info must not point into the stream's bytes.
    int read(const std::string& bytes) {
        BytesStream stream(bytes);
        return LiravaTAG::read_stream(stream.get(), "song.wav", "wav", &info);
    }
    ScopedTextPool pool;
    _obj_info info{};
};

// The sources are merged field by field: the title is in all three and comes from the ID3 chunk,
// the artist is in INFO and ID3v1 and comes from INFO, the album is in ID3v1 alone.
TEST_F(WavChunkTagsTest, TheId3ChunkWinsOverInfoWhichWinsOverId3v1) {
    const std::string frames = id3v2_text_frame("TIT2", "Id3 Title") +
                               id3v2_text_frame("TRCK", "9") + id3v2_text_frame("TLEN", "12345");
    // The default comment is kept, so this block carries track 7, against 3 in INFO and the
    // expected 9 in the ID3 chunk.
    V1Fields v1;
    v1.title = "V1 Title";
    v1.artist = "V1 Artist";
    v1.album = "V1 Album";
    const std::string file =
        wave_file(FMT +
                  info_list(info_entry("INAM", "Info Title") + info_entry("IART", "Info Artist") +
                            info_entry("ITRK", "3")) +
                  riff_chunk("data", 176400, std::string(176400, '\0')) +
                  riff_chunk("id3 ", id3v2_tag(frames))) +
        v1_block(v1);
    ASSERT_EQ(read(file), 1);
    EXPECT_STREQ(info.title, "Id3 Title");
    EXPECT_STREQ(info.artist, "Info Artist");
    EXPECT_STREQ(info.album, "V1 Album");
    EXPECT_EQ(info.track & TRACK_NUMBER_MASK, 9u);
    EXPECT_EQ(info.duration, 1000u) << "from the data size, not TLEN";
}

// A result of 0 means that no tag was found, not that info was left alone: the duration is filled
// all the same. The title stays null, not an empty text.
TEST_F(WavChunkTagsTest, AFileWithoutTagsIsNamedFromItsPathButTimed) {
    EXPECT_EQ(read(canonical_wave_header()), 0);
    EXPECT_EQ(info.title, nullptr);
    EXPECT_EQ(info.duration, 1000u);
}

}  // namespace
