// Native FLAC: STREAMINFO gives the duration, the metadata blocks lead to the
// VORBIS_COMMENT block.

#include "tests/tags/vorbis_fixtures.h"

namespace {

using FlacTest = VorbisTest;

const std::string BODY = vorbis_body({"TITLE=Song", "ARTIST=Band"});

TEST_F(FlacTest, StepsOverOtherBlocksToTheComment) {
    // The top bit of a header byte marks the last block and the other seven bits give the type, so
    // 0x04 is a comment with more blocks to come and 0x81 is a final PADDING block.
    std::string file = flac_file(44100, 441000,
                                 {flac_block(0x03, std::string(18, '\x01')),  // SEEKTABLE
                                  flac_block(0x01, std::string(10, '\0')),    // PADDING
                                  flac_block(0x04, BODY), flac_block(0x81, std::string(4, '\0'))});
    ASSERT_EQ(read(file, "flac"), 1);
    // 441000 samples / 44100 Hz = 10 s.
    EXPECT_EQ(tags.GetDurationInMilliseconds(), 10000u);
    EXPECT_STREQ(tags.GetTitle(), "Song");
    EXPECT_STREQ(tags.GetArtist(), "Band");
}

TEST_F(FlacTest, FoundByContentWhateverTheExtension) {
    // The cast gives the null entry the same type as the literals; a bare nullptr would leave the
    // list without a single element type.
    for (const char* extension :
         {"flac", "FLAC", "ogg", "mp3", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(extension ? extension : "none");
        ASSERT_EQ(read(flac_with_comment(BODY), extension), 1);
        EXPECT_STREQ(tags.GetTitle(), "Song");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 10000u);
    }
}

TEST_F(FlacTest, DurationFromSampleRateAndTotalSamples) {
    struct Case {
        uint32_t sample_rate;
        uint64_t total_samples;
        unsigned long duration_ms;
    };
    // The expected value is total_samples * 1000 / sample_rate, rounded down: 47999 * 1000 / 48000
    // = 999.98 gives 999. The product needs 64 bits. In the 1 Hz row it is (2^36 - 1) * 1000,
    // whose low 32 bits are 2^32 - 1000 = 0xFFFFFC18.
    const Case cases[] = {
        {48000, 47999, 999},                // truncated
        {96000, 0x100000000ull, 44739242},  // the top 4 of 36 bits count
        {0xFFFFF, 0xFFFFFull * 3, 3000},    // all 20 bits of the rate
        {1, 0xFFFFFFFFFull, 0xFFFFFC18ul},  // only the low 32 bits are kept
        {0, 441000, 0},                     // no rate, no duration
        {44100, 0, 0},                      // unknown length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample_rate);
        // The tag must still be read when the rate or the sample count is 0; only the duration is
        // then 0.
        ASSERT_EQ(read(flac_file(c.sample_rate, c.total_samples, {flac_block(0x84, BODY)}), "flac"),
                  1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.duration_ms);
    }
}

TEST_F(FlacTest, NotRecognised) {
    // Kept apart from flac_file, which puts a correct STREAMINFO first, so that rows can reorder,
    // resize or flag that block.
    const std::string streaminfo = flac_streaminfo(44100, 441000);
    const std::string comment = flac_block(0x84, BODY);
    struct Case {
        const char* name;
        std::string file;
    };
    // Several rows hold an intact comment block that must still not be reached. STREAMINFO has to
    // be exactly 34 bytes, so 33 and 35 both fail. The cut block keeps its 4 header bytes and 2 of
    // 8 body bytes; the oversized one claims 0xFFFFFF = 16777215 bytes.
    const Case cases[] = {
        {"no comment block", flac_file(44100, 441000, {flac_block(0x81, std::string(8, '\0'))})},
        {"comment after the last block",
         flac_file(44100, 441000, {flac_block(0x81, ""), flac_block(0x04, BODY)})},
        {"header byte 127 ends the walk",
         flac_file(44100, 441000, {flac_block(0x7F, ""), comment})},
        {"first block not STREAMINFO", "fLaC" + comment + flac_block(0x00, streaminfo)},
        {"STREAMINFO as the only block", "fLaC" + flac_block(0x80, streaminfo) + comment},
        {"STREAMINFO of 33 bytes", "fLaC" + flac_block(0x00, streaminfo.substr(0, 33)) + comment},
        {"STREAMINFO of 35 bytes", "fLaC" + flac_block(0x00, streaminfo + "x") + comment},
        {"wrong marker", "fLaX" + flac_block(0x00, streaminfo) + comment},
        {"block running past the end",
         flac_file(44100, 441000, {flac_block(0x01, std::string(8, '\0')).substr(0, 6)})},
        {"block claiming more than the file",
         flac_file(44100, 441000, {std::string("\x01\xff\xff\xff", 4) + comment})},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.file, "flac"), 0);
        // Some rows have a valid STREAMINFO of 10 s, yet without a comment no duration may be
        // reported.
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 0u);
        EXPECT_STREQ(tags.GetTitle(), "");
    }
}

TEST_F(FlacTest, EveryTruncationReadsAsNoTag) {
    const std::string file = flac_file(
        44100, 441000,
        {flac_block(0x01, std::string(6, '\0')), flac_block(0x84, vorbis_body({"TITLE=Song"}))});
    // The whole file is 89 bytes, so sizes 0 to 88 are tried. Cuts at 42 and 52 fall exactly
    // between blocks, and 88 lacks just the last letter of the title, which must not come back as
    // "Son".
    for (size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(read(file.substr(0, size), "flac"), 0);
    }
}

}  // namespace
