// Reading a file's tags: the ID3v2 tag first, the ID3v1 tag when that gave
// too little, and damaged files that yield what could be read.

#include "tests/tags/id3_fixtures.h"

namespace {

using FindId3Test = Id3Test;

const Id3v1Fields V1_FIELDS = {"V1 Title", "V1 Artist", "V1 Album", "1999", 0, 17};

TEST_F(FindId3Test, FiveTextFramesSkipTheV1Tag) {
    std::string frames = id3v2_text_frame("TIT2", "Title") + id3v2_text_frame("TPE1", "Artist") +
                         id3v2_text_frame("TALB", "Album") + id3v2_text_frame("TYER", "2005") +
                         id3v2_text_frame("TRCK", "7");
    EXPECT_EQ(read_file(id3v2_tag(frames) + audio_bytes(300) + id3v1_block(V1_FIELDS)), 1);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.album, "Album");
    EXPECT_STREQ(info.year, "2005");
    EXPECT_EQ(info.track, 7u);
    // The V1 genre would have given "17".
    EXPECT_STREQ(info.genre, "Unknown");
}

TEST_F(FindId3Test, V1TagFillsGapsLeftByTwoFrames) {
    std::string frames = id3v2_text_frame("TIT2", "Title") + id3v2_text_frame("TPE1", "Artist");
    EXPECT_EQ(read_file(id3v2_tag(frames) + audio_bytes(300) + id3v1_block(V1_FIELDS)), 1);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.album, "V1 Album");
    EXPECT_STREQ(info.year, "1999");
    EXPECT_STREQ(info.genre, "17");
}

TEST_F(FindId3Test, TagAfterTenBytesOfOtherDataIsRead) {
    read_file(audio_bytes(10) + id3v2_tag(id3v2_text_frame("TIT2", "Title")) + audio_bytes(300));
    EXPECT_STREQ(info.title, "Title");
}

TEST_F(FindId3Test, UnicodeFramesAreReadAndV1FillsTheRest) {
    std::string frames =
        id3v2_frame("TIT2", std::string("\x01\xff\xfeT\0", 5)) + id3v2_text_frame("TPE1", "Artist");
    EXPECT_EQ(read_file(id3v2_tag(frames) + audio_bytes(300) + id3v1_block(V1_FIELDS)), 1);
    EXPECT_STREQ(info.title, "T");
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.album, "V1 Album");
}

TEST_F(FindId3Test, NoTagsGiveUnknownGenreAndZero) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"shorter than a V1 tag", "TAG short file"},
        {"audio only", audio_bytes(500)},
        {"ID3 header without frames", id3v2_tag("") + audio_bytes(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info = {};
        EXPECT_EQ(read_file(c.bytes), 0);
        EXPECT_STREQ(info.genre, "Unknown");
        EXPECT_EQ(info.title, nullptr);
    }
}

TEST_F(FindId3Test, FileThatIsOnlyAV1TagIsRead) {
    EXPECT_EQ(read_file(id3v1_block(V1_FIELDS)), 1);
    EXPECT_STREQ(info.title, "V1 Title");
}

TEST_F(FindId3Test, MissingFileGivesZero) {
    char missing[] = "/nonexistent/lirava/song.mp3";
    EXPECT_EQ(LiravaID3::find_id3(missing, &info), 0);
}

TEST_F(FindId3Test, TagClaimingMoreThanTheFileKeepsWhatIsThere) {
    struct Case {
        const char* name;
        uint32_t claimed;
    };
    const Case cases[] = {
        {"one byte more", 0},  // filled in below: the frames' size + 1
        {"largest syncsafe size", 0x0fffffff},
        {"larger than the reader's cap", 20u * 1024 * 1024},
    };
    std::string frames = id3v2_text_frame("TIT2", "Title") + id3v2_text_frame("TPE1", "Artist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info = {};
        uint32_t claimed = c.claimed ? c.claimed : static_cast<uint32_t>(frames.size() + 1);
        EXPECT_EQ(read_file(id3v2_tag_claiming(claimed, frames)), 1);
        EXPECT_STREQ(info.title, "Title");
        EXPECT_STREQ(info.artist, "Artist");
    }
}

// ID3v2.4 (what ffmpeg and most taggers write today): frame sizes are
// syncsafe, and the year is the start of the recording time TDRC.
TEST_F(FindId3Test, Version4FramesAreSizedSyncsafeAndTdrcGivesTheYear) {
    auto syncsafe = [](uint32_t size) {
        return (size & 0x7f) | (size & 0x3f80) << 1 | (size & 0x1fc000) << 2;
    };
    std::string comment(200, 'c');  // 200 is 0x148 syncsafe, 0xc8 plain
    std::string frames =
        id3v2_frame_header("TXXX", syncsafe(200)) + comment + id3v2_text_frame("TIT2", "Title") +
        id3v2_text_frame("TDRC", "1999-05-12T10:00") +
        // A plain size in a v2.4 tag (its high bit cannot be
        // syncsafe) is read plain, as old taggers wrote it.
        id3v2_frame_header("COMM", 200) + comment + id3v2_text_frame("TPE1", "Artist");
    std::string tag = id3v2_tag(frames);
    tag[3] = '\x04';
    EXPECT_EQ(read_file(tag + audio_bytes(300)), 1);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.year, "1999");
    EXPECT_STREQ(info.artist, "Artist");

    // The same frames in a v2.3 tag: the syncsafe size is taken plain and the
    // walk stops at the bytes it lands on.
    info = {};
    tag[3] = '\x03';
    EXPECT_EQ(read_file(tag + audio_bytes(300)), 0);
    EXPECT_EQ(info.title, nullptr);
}

TEST_F(FindId3Test, TagCutShortByTheFileEndKeepsWholeFrames) {
    std::string frames = id3v2_text_frame("TIT2", "Title") + id3v2_text_frame("TPE1", "Artist");
    std::string tag = id3v2_tag(frames);
    EXPECT_EQ(read_file(tag.substr(0, tag.size() - 3)), 1);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_EQ(info.artist, nullptr);
}

}  // namespace
