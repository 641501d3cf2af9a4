// Finding the ID3v2 header, and decoding its syncsafe size.

#include <cstdio>

#include "tags/id3/id3_format.h"
#include "tests/tags/id3_fixtures.h"

namespace {

class Id3HeaderTest : public Id3Test {
  protected:
    // header() on a file of `bytes`; `position` receives where it left the file.
    int find_header(const std::string& bytes, long* position) {
        std::string file_path = dir.write_file("header.mp3", bytes);
        FILE* file = fopen(file_path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        if (!file) return -2;
        int result = LiravaID3::header(file);
        *position = ftell(file);
        fclose(file);
        return result;
    }
};

TEST_F(Id3HeaderTest, FoundOnlyWithinTheFirstElevenBytes) {
    for (long offset = 0; offset <= 11; ++offset) {
        SCOPED_TRACE(offset);
        std::string bytes = std::string(offset, 'x') + id3v2_tag(id3v2_text_frame("TIT2", "t"));
        long position = -1;
        int result = find_header(bytes, &position);
        if (offset <= 10) {
            EXPECT_EQ(result, 0);
            // Just past "ID3" and the major version: the revision byte comes next.
            EXPECT_EQ(position, offset + 4);
        } else {
            EXPECT_EQ(result, -1);
        }
    }
}

TEST_F(Id3HeaderTest, ShortFilesHaveNoHeader) {
    for (const std::string bytes : {"", "ID", "xxID"}) {
        SCOPED_TRACE(bytes);
        long position = -1;
        EXPECT_EQ(find_header(bytes, &position), -1);
    }
}

TEST(Id3SyncsafeSize, TakesSevenBitsFromEachByte) {
    struct Case {
        unsigned char bytes[4];
        unsigned long size;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x02, 0x01}, 257},
        {{0x7f, 0x7f, 0x7f, 0x7f}, 0x0fffffff},
        {{0x80, 0x80, 0x80, 0x81}, 1},  // the top bits are not part of the size
    };
    for (const Case& c : cases) EXPECT_EQ(id3_syncsafe32(c.bytes), c.size);
}

TEST_F(Id3HeaderTest, SizeBytes00000201FrameAreaOf257Bytes) {
    // A title frame filling exactly 257 bytes, then an artist frame that lies
    // outside the tag and must not be read.
    std::string title(257 - 10 - 1, 'a');
    std::string frames = id3v2_text_frame("TIT2", title);
    ASSERT_EQ(frames.size(), 257u);
    std::string bytes = id3v2_tag_claiming(257, frames) + id3v2_text_frame("TPE1", "outside");
    ASSERT_EQ(bytes.substr(6, 4), std::string("\x00\x00\x02\x01", 4));

    read_file(bytes + audio_bytes(200));
    EXPECT_STREQ(info.title, title.c_str());
    EXPECT_EQ(info.artist, nullptr);
}

}  // namespace
