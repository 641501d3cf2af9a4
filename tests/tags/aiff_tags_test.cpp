// AIFF and AIFF-C: the duration from COMM's frames and 80-bit rate, the tags
// from the ID3 chunk, and damaged chunk lists read as far as they hold.

#include "tags/riff/aiff_tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/library_text.h"
#include "tags/generic_parse.h"
#include "tests/tags/aiff_fixtures.h"
#include "tests/tags/id3_fixtures.h"
#include "tests/tags/tag_fixtures.h"

namespace {

using namespace aiff_fixture;

// Ten bytes written out, zeros included.
std::string raw(const char* bytes) {
    // The explicit length is needed because a plain conversion would stop at the first zero byte.
    // The literal must hold at least ten bytes.
    return std::string(bytes, 10);
}

// The first two bytes hold the sign and the exponent plus 16383, the other eight the mantissa with
// its top bit set. For 44100 the highest bit is 15, so extended() writes 0x400E and then 0xAC44
// followed by zeros.
TEST(AiffSampleRate, FromTheExtendedNumber) {
    struct Case {
        std::string bytes;
        uint64_t rate;
    };
    // The Macintosh row has exponent 0x400D, which is 14, so the whole part is the mantissa's top
    // 15 bits: 0xADDD >> 1 = 22254. At 2^63 the mantissa needs no shift at all; 2^64 no longer
    // fits in 64 bits and gives 0, as do the rates below 1 Hz.
    const Case cases[] = {
        {extended(44100), 44100},
        {extended(48000), 48000},
        {extended(8000), 8000},
        {extended(1), 1},
        {extended(192000), 192000},
        // 22254.5454... Hz, the old Macintosh rate: its whole hertz.
        {raw("\x40\x0D\xAD\xDD\x17\x45\xD1\x74\x5D\x17"), 22254},
        {std::string("\xC0\x0E\xAC\x44", 4) + std::string(6, '\0'), 0},  // negative
        {std::string(10, '\0'), 0},                                      // zero
        {raw("\x3F\xFE\x80\x00\x00\x00\x00\x00\x00\x00"), 0},            // 0.5 Hz
        {raw("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), 0},            // infinity or NaN
        {raw("\x40\x3E\x80\x00\x00\x00\x00\x00\x00\x00"), 1ull << 63},   // 2^63 Hz
        {raw("\x40\x3F\x80\x00\x00\x00\x00\x00\x00\x00"), 0},            // 2^64 Hz
    };
    for (const Case& c : cases) {
        // aiff_sample_rate gets a bare pointer with no length, so a row of the wrong size must
        // stop the test before the call.
        ASSERT_EQ(c.bytes.size(), 10u);
        EXPECT_EQ(aiff_sample_rate(reinterpret_cast<const unsigned char*>(c.bytes.data())), c.rate);
    }
}

// The duration is frames * 1000 / rate: 88200 frames at 44100 Hz make 2000 ms, and 24000 at 48000
// Hz make 500 ms.
TEST(AiffChunks, DurationAndTagPlaceFromTheChunkList) {
    const std::string tag = id3v2_tag(id3v2_text_frame("TIT2", "T"));
    struct Case {
        const char* name;
        std::string bytes;
        bool is_aiff;
        uint32_t duration_ms;
        bool has_id3;
    };
    // The three bytes of "odd" are followed by a pad byte; a walk that forgot it would look for
    // COMM one byte too early. A whole COMM body has 18 bytes (2 + 4 + 2 + 10), so ten are too
    // few. The oversized SSND hides the COMM behind it, hence duration 0, while an ID3 chunk cut
    // by the end is still reported.
    const Case cases[] = {
        {"AIFF", form(comm(2, 88200, 16, 44100) + ssnd(64) + chunk("ID3 ", tag)), true, 2000, true},
        {"AIFF-C, lower-case id3", form(comm(1, 24000, 16, 48000) + chunk("id3 ", tag), "AIFC"),
         true, 500, true},
        {"odd chunks padded",
         form(chunk("NAME", "odd") + comm(2, 44100, 16, 44100) + chunk("ID3 ", tag + "x")), true,
         1000, true},
        {"no COMM", form(ssnd(8)), true, 0, false},
        {"COMM too short", form(chunk("COMM", std::string(10, '\0'))), true, 0, false},
        {"rate 0", form(chunk("COMM", std::string(18, '\0'))), true, 0, false},
        {"chunk past the end stops the walk",
         form(chunk_claiming("SSND", 1u << 30, "") + comm(2, 44100, 16, 44100)), true, 0, false},
        {"ID3 cut by the end", form(comm(2, 44100, 16, 44100) + chunk_claiming("ID3 ", 9999, tag)),
         true, 1000, true},
        {"not AIFF", form(comm(2, 44100, 16, 44100), "AIFX"), false, 0, false},
        {"RIFF", "RIFF" + std::string(8, '\0'), false, 0, false},
        {"empty", "", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        AiffChunks chunks;
        ASSERT_EQ(read_aiff_chunks(stream.get(), &chunks), c.is_aiff);
        // Checked for refused files too: they must leave no duration and no ID3 size behind.
        EXPECT_EQ(chunks.duration_ms, c.duration_ms);
        EXPECT_EQ(chunks.id3_size > 0, c.has_id3);
    }
}

TEST(AiffChunks, ManyTinyChunksEndTheWalk) {
    std::string chunks;
    // Each of these chunks is a valid header of eight bytes with no body, 40000 bytes together, so
    // no damage ends the walk before COMM.
    for (int i = 0; i < 5000; ++i) chunks += chunk("FILL", "");
    BytesStream stream(form(chunks + comm(2, 44100, 16, 44100)));
    AiffChunks found;
    ASSERT_TRUE(read_aiff_chunks(stream.get(), &found));
    EXPECT_EQ(found.duration_ms, 0u) << "the COMM after the cap is not reached";
}

// read() passes the bytes through the general reader under the name song.aiff and leaves the
// result in `info`. It returns 1 for the tagged files here and 0 for the untagged one. `info` is
// not cleared between calls, so a test that reads more than once must reset it.
class AiffTagsTest : public ::testing::Test {
  protected:
    int read(const std::string& bytes) {
        BytesStream stream(bytes);
        return LiravaTAG::read_stream(stream.get(), "song.aiff", "aiff", &info);
    }
    ScopedTextPool pool;
    _obj_info info{};
};

// The two sources disagree on purpose: 441000 frames at 44100 Hz are 10000 ms, while TLEN says
// 99999.
TEST_F(AiffTagsTest, TheId3ChunkGivesTheTextsAndCommTheDuration) {
    const std::string frames = id3v2_text_frame("TIT2", "Title") +
                               id3v2_text_frame("TPE1", "Artist") +
                               id3v2_text_frame("TALB", "Album") + id3v2_text_frame("TRCK", "5") +
                               id3v2_text_frame("TLEN", "99999");
    ASSERT_EQ(read(form(comm(2, 441000, 16, 44100) + ssnd(16) + chunk("ID3 ", id3v2_tag(frames)))),
              1);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.album, "Album");
    EXPECT_EQ(info.track, 5u);
    EXPECT_EQ(info.duration, 10000u) << "COMM wins over TLEN";
}

// The choice is made for each text on its own: in the "id3 wins" row the title comes from the ID3
// chunk, but the artist still comes from AUTH because the tag has none.
TEST_F(AiffTagsTest, NameAndAuthChunksGiveTitleAndArtistUnlessTheId3ChunkDoes) {
    struct Case {
        const char* name;
        std::string chunks;
        const char* title;
        const char* artist;
    };
    // The lone byte F4 is not valid UTF-8, so it is taken as Latin-1 and becomes C3 B4. A null
    // title asks for the length check below, a null artist for a pointer that stays null.
    const Case cases[] = {
        // ffmpeg writes its title as UTF-8 bytes, some writers end it with a zero.
        {"utf-8", chunk("NAME", "T\xc3\xb4ne") + chunk("AUTH", std::string("Maker\0", 6)),
         "T\xc3\xb4ne", "Maker"},
        {"latin-1", chunk("NAME", "T\xf4ne"), "T\xc3\xb4ne", nullptr},
        {"id3 wins",
         chunk("NAME", "Name") + chunk("AUTH", "Auth") +
             chunk("ID3 ", id3v2_tag(id3v2_text_frame("TIT2", "Id3 Title"))),
         "Id3 Title", "Auth"},
        {"a text longer than is read", chunk("NAME", std::string(5000, 'n')),
         nullptr /* checked by length */, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a title left by the row before could satisfy the checks.
        info = {};
        ASSERT_EQ(read(form(comm(1, 8000, 8, 8000) + c.chunks)), 1);
        if (c.title)
            EXPECT_STREQ(info.title, c.title);
        else
            EXPECT_EQ(strlen(info.title), AIFF_TEXT_MAX_BYTES);
        if (c.artist)
            EXPECT_STREQ(info.artist, c.artist);
        else
            EXPECT_EQ(info.artist, nullptr);
        EXPECT_EQ(info.duration, 1000u);
    }
}

// 22050 frames at 44100 Hz give 500 ms even though the result is 0. The title stays null: this
// call does not fill it from "song.aiff".
TEST_F(AiffTagsTest, AnUntaggedFileIsNamedFromItsPathButTimed) {
    EXPECT_EQ(read(form(comm(2, 22050, 16, 44100) + ssnd(16))), 0);
    EXPECT_EQ(info.duration, 500u);
    EXPECT_EQ(info.title, nullptr);
}

TEST_F(AiffTagsTest, AnId3ChunkClaimingMoreThanItHoldsReadsOnlyItsOwnBytes) {
    // The tag claims more frames than the chunk holds; what lies after the
    // chunk (a second tag's frames) must not be read as its own.
    std::string tag = id3v2_tag_claiming(200, id3v2_text_frame("TIT2", "Inside"));
    // The ANNO body is a well-formed artist frame, so a read that ran on past the ID3 chunk could
    // show up as an artist.
    std::string after = chunk("ANNO", id3v2_text_frame("TPE1", "Outside"));
    ASSERT_EQ(read(form(comm(1, 8000, 8, 8000) + chunk("ID3 ", tag) + after)), 1);
    EXPECT_STREQ(info.title, "Inside");
    EXPECT_EQ(info.artist, nullptr);
}

}  // namespace
