// The ID3v2 frame walk, on frame buffers held in memory.

#include <cstdint>
#include <limits>

#include "tests/tags/id3_fixtures.h"

namespace {

using V2FramesTest = Id3Test;

TEST_F(V2FramesTest, TextFramesFillTheirFields) {
    std::string frames = id3v2_text_frame("TIT2", "Title") + id3v2_text_frame("TPE1", "Artist") +
                         id3v2_text_frame("TALB", "Album") + id3v2_text_frame("TYER", "1999") +
                         id3v2_text_frame("TCON", "(17)") + id3v2_text_frame("TRCK", "3") +
                         id3v2_text_frame("TLEN", "1000") + id3v2_text_frame("COMM", "ignored");
    // The result counts the text frames that were used: seven of these eight, as COMM is passed
    // over.
    EXPECT_EQ(parse_frames(frames), 7);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.album, "Album");
    EXPECT_STREQ(info.year, "1999");
    EXPECT_STREQ(info.genre, "(17)");  // the scanner names numeric genres
    EXPECT_EQ(info.track, 3u);
    EXPECT_EQ(info.duration, 1000u);
}

TEST_F(V2FramesTest, TextEndsWithItsFrame) {
    // Frame text carries no NUL in the file: the next frame's bytes must not join it.
    EXPECT_EQ(parse_frames(id3v2_text_frame("TIT2", "abc") + id3v2_text_frame("TPE1", "def")), 2);
    EXPECT_STREQ(info.title, "abc");
    EXPECT_STREQ(info.artist, "def");
}

// Unlike the ID3v1 block, which keeps what the record holds, a text frame overwrites it.
TEST_F(V2FramesTest, TextFramesReplaceWhatTheRecordHeld) {
    info.album = pool_text("Old");
    parse_frames(id3v2_text_frame("TALB", "New"));
    EXPECT_STREQ(info.album, "New");
}

TEST_F(V2FramesTest, NumbersAreReadFromTheStartOfTheirText) {
    struct Case {
        const char* id;
        std::string text;
        uint32_t track;
        uint32_t duration;
    };
    const uint32_t max = std::numeric_limits<uint32_t>::max();
    // 65543 is 65536 + 7, so its low 16 bits leave 7 and nothing spills into the play count stored
    // above them.
    const Case cases[] = {
        {"TRCK", "7/12", 7, 0},           // "track/total"
        {"TRCK", " 12", 12, 0},           // leading blanks
        {"TRCK", "x", 0, 0},              // no number
        {"TRCK", "65543", 7, 0},          // kept to the 16 bits of the track number
        {"TLEN", "900", 0, 900},          // milliseconds
        {"TLEN", "99999999999", 0, max},  // saturates instead of wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        info = {};
        // A frame with text counts even when no number can be read from it, as with "x".
        EXPECT_EQ(parse_frames(id3v2_text_frame(c.id, c.text)), 1);
        EXPECT_EQ(info.track, c.track);
        EXPECT_EQ(info.duration, c.duration);
    }
}

TEST_F(V2FramesTest, TrackNumberKeepsThePlayCount) {
    info.track = 3 * TRACK_PLAY_COUNT_ONE;
    parse_frames(id3v2_text_frame("TRCK", "7"));
    EXPECT_EQ(info.track, 3 * TRACK_PLAY_COUNT_ONE + 7);
}

TEST_F(V2FramesTest, NumberStopsAtItsFrameEnd) {
    // Digits right after the buffer's end belong to no frame.
    std::string frames = id3v2_text_frame("TRCK", "7");
    // The frame takes 12 bytes and the buffer holds 14, but only 12 are passed as the size. A
    // parse running on to the next non-digit would read 799.
    std::string bytes = frames + "99";
    std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
    EXPECT_EQ(LiravaID3::parse_v2_tag(buffer.data(), &info, frames.size()), 1);
    EXPECT_EQ(info.track, 7u);
}

// The two inputs are a frame with no data at all, lacking even the encoding byte, and one with the
// encoding byte alone. Both count as a title frame and give the placeholder text.
TEST_F(V2FramesTest, TitleFrameWithoutTextGivesMissing) {
    for (const std::string& data : {std::string(), std::string(1, '\0')}) {
        SCOPED_TRACE(data.size());
        info = {};
        EXPECT_EQ(parse_frames(id3v2_frame("TIT2", data)), 1);
        EXPECT_STREQ(info.title, "missing");
    }
}

// Only the title has a placeholder. An empty album or track frame leaves its field alone and isn't
// counted, so the result is 1 for the artist.
TEST_F(V2FramesTest, OtherFramesWithoutTextArePassedOver) {
    std::string frames = id3v2_frame("TALB", std::string(1, '\0')) + id3v2_frame("TRCK", "") +
                         id3v2_text_frame("TPE1", "Artist");
    EXPECT_EQ(parse_frames(frames), 1);
    EXPECT_EQ(info.album, nullptr);
    EXPECT_EQ(info.track, 0u);
    EXPECT_STREQ(info.artist, "Artist");
}

TEST_F(V2FramesTest, PictureMimeTypeMarksJpegAndPngArt) {
    struct Case {
        std::string mime;
        // Whether SONG_ART_ID3 is expected; it is true for PNG as well as JPEG.
        bool jpeg;
    };
    // The type is compared as a whole and without regard to case, so "image/jpeg2" must not match
    // by its first ten characters.
    const Case cases[] = {
        {std::string("image/png\0", 10), true},
        {std::string("image/gif\0", 10), false},
        {std::string("IMAGE/JPEG\0", 11), true},
        {std::string("image/jpg\0", 10), true},
        {std::string("image/jpeg2\0", 12), false},
        {"image/jpeg", true},  // MIME type ending with the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        info = {};
        std::string picture = std::string(1, '\0') + c.mime;
        // Picture type 3, description "desc", then the first bytes of a JPEG.
        if (c.mime.back() == '\0') picture += std::string("\003desc\0\xff\xd8\xff", 9);
        // A picture is not a text frame: it does not count.
        EXPECT_EQ(parse_frames(id3v2_frame("APIC", picture)), 0);
        EXPECT_EQ((info.flags & SONG_ART_ID3) != 0, c.jpeg);
    }
}

TEST_F(V2FramesTest, EveryTextEncodingIsReadAsUtf8) {
    struct Case {
        const char* name;
        std::string data;  // encoding byte and text
        const char* title;
    };
    // Lengths are given where the data holds NULs, which would otherwise end the string early. For
    // the emoji, the little-endian units D83D and DE00 form one surrogate pair, U+1F600, and so
    // four UTF-8 bytes. A byte that isn't valid UTF-8 becomes U+FFFD, written EF BF BD. An unknown
    // encoding gives an empty title, not "missing", and the frame still counts.
    const Case cases[] = {
        {"Latin-1", std::string("\0Bj\xf6rk", 6), "Bj\xc3\xb6rk"},
        {"UTF-16, little-endian mark", std::string("\x01\xff\xfe\x1f\x04\x40\x04", 7),
         "\xd0\x9f\xd1\x80"},
        {"UTF-16, big-endian mark", std::string("\x01\xfe\xff\x04\x1f\x04\x40", 7),
         "\xd0\x9f\xd1\x80"},
        {"UTF-16BE", std::string("\x02\x65\xe5\x67\x2c", 5), "\xe6\x97\xa5\xe6\x9c\xac"},
        {"UTF-16 emoji", std::string("\x01\xff\xfe\x3d\xd8\x00\xde", 7), "\xf0\x9f\x98\x80"},
        {"UTF-8", "\x03\xd8\xb9\xd8\xb1\xd8\xa8", "\xd8\xb9\xd8\xb1\xd8\xa8"},
        {"invalid UTF-8",
         "\x03"
         "a\xff",
         "a\xef\xbf\xbd"},
        {"several values: the first", std::string("\x03One\0Two", 8), "One"},
        {"UTF-16, several values",
         std::string("\x01\xff\xfe"
                     "A\0\0\0B\0",
                     9),
         "A"},
        {"unknown encoding", "\x07text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info = {};
        // The frames after keep being read.
        EXPECT_EQ(parse_frames(id3v2_frame("TIT2", c.data) + id3v2_text_frame("TPE1", "Artist")),
                  2);
        EXPECT_STREQ(info.title, c.title);
        EXPECT_STREQ(info.artist, "Artist");
    }
}

TEST_F(V2FramesTest, PaddingEndsTheFrames) {
    // Twenty zeros are the length of exactly two frame headers. A walk that took them for empty
    // frames would land right on TPE1 and read it, so the zero id itself has to end the walk.
    std::string frames = id3v2_text_frame("TIT2", "Title") + std::string(20, '\0') +
                         id3v2_text_frame("TPE1", "after padding");
    EXPECT_EQ(parse_frames(frames), 1);
    EXPECT_EQ(info.artist, nullptr);
}

TEST_F(V2FramesTest, DamagedFrameKeepsWhatCameBefore) {
    struct Case {
        const char* name;
        std::string damage;
    };
    // Seven bytes with the encoding byte, so a claimed size of 8 is the smallest that overruns the
    // buffer.
    const std::string artist("\0Artist", 7);
    // The size 0xffffffff would wrap if it were added to a 32-bit offset, and could then seem to
    // fit. A frame header is 10 bytes, so the last two cases end inside one.
    const Case cases[] = {
        {"size past the end", id3v2_frame_header("TPE1", 1000) + artist},
        {"size one past the end", id3v2_frame_header("TPE1", 8) + artist},
        {"size 0xffffffff", id3v2_frame_header("TPE1", 0xffffffff) + artist},
        {"header cut short", std::string("TPE1\x00\x00", 6)},
        {"only an id byte", "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info = {};
        EXPECT_EQ(parse_frames(id3v2_text_frame("TIT2", "Title") + c.damage), 1);
        EXPECT_STREQ(info.title, "Title");
        EXPECT_EQ(info.artist, nullptr);
    }
}

TEST_F(V2FramesTest, EmptyOrTinyBuffersHoldNoFrames) {
    // Every size here is below the 10 bytes of a frame header, and size 0 passes an empty buffer.
    for (size_t size = 0; size < 10; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(parse_frames(id3v2_text_frame("TIT2", "Title").substr(0, size)), 0);
    }
    // One check after the loop is enough, because the record isn't reset between the sizes.
    EXPECT_EQ(info.title, nullptr);
}

}  // namespace
