// Ogg Vorbis: the comment header is found at the start of the second page.

#include "tests/tags/vorbis_fixtures.h"

namespace {

using OggTest = VorbisTest;

const std::string BODY = vorbis_body({"TITLE=Song", "ALBUM=Record", "TRACKNUMBER=4"});

TEST_F(OggTest, ReadsTheCommentHeaderWithoutDuration) {
    for (const char* extension :
         {"ogg", "OGG", "oggx", "flac", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(extension ? extension : "none");
        ASSERT_EQ(read(ogg_vorbis_file(BODY), extension), 1);
        EXPECT_STREQ(tags.GetTitle(), "Song");
        EXPECT_STREQ(tags.GetAlbum(), "Record");
        EXPECT_STREQ(tags.GetTrack(), "4");
        // Both page headers of this fixture carry granule position 0, so it holds no length to
        // report.
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 0u);
    }
}

TEST_F(OggTest, NotRecognised) {
    const std::string good = ogg_vorbis_file(BODY);
    // The search starts at 4 to pass the first page's own pattern. That page takes 27 header
    // bytes, 1 lacing value and 30 data bytes, so the second begins at 58.
    const size_t second_page = good.find("OggS", 4);
    const size_t comment_header = good.find("\x03vorbis");
    // The offsets index into the copies below, so the test must stop if either was not found.
    ASSERT_NE(second_page, std::string::npos);
    ASSERT_NE(comment_header, std::string::npos);

    std::string two_segments = good;
    // Byte 26 of a page is its segment count and byte 27 its first lacing value.
    two_segments[26] = 2;
    std::string second_page_damaged = good;
    second_page_damaged[second_page + 3] = 'X';
    std::string not_vorbis = good;
    not_vorbis[comment_header + 6] = 'X';
    std::string first_page_damaged = good;
    first_page_damaged[0] = 'o';
    std::string identification_too_long = good;
    // 31 instead of 30 puts the end of the first page one byte into the second page's pattern.
    identification_too_long[27] = '\x1f';
    std::string segment_table_too_long = good;
    // The table would need 255 bytes from offset 85, but the file has only 176.
    segment_table_too_long[second_page + 26] = '\xff';

    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"first page of two segments", two_segments},
        {"second page without its pattern", second_page_damaged},
        {"comment header not vorbis", not_vorbis},
        {"first page without its pattern", first_page_damaged},
        {"identification packet longer than the page", identification_too_long},
        {"segment table past the end", segment_table_too_long},
        {"first page only", good.substr(0, second_page)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.file, "ogg"), 0);
        EXPECT_STREQ(tags.GetTitle(), "");
    }
}

TEST_F(OggTest, EveryTruncationReadsAsNoTag) {
    // The trailing bytes after the comment header are setup and audio data.
    const std::string file = ogg_vorbis_file(vorbis_body({"TITLE=Song"}));
    // TITLE is the last field, so the comment ends with it, here at byte 127. Longer cuts lose
    // only the filler packet and are not checked.
    const size_t end_of_comment = file.find("Song") + 4;
    for (size_t size = 0; size < end_of_comment; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(read(file.substr(0, size), "ogg"), 0);
    }
}

}  // namespace
