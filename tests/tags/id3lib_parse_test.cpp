// The id3lib-based reader on MP3 files made at test time, and on small
// hand-made tags for the frames an encoder does not write.

#include "tags/id3/id3lib_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/library_text.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/id3_fixtures.h"
#include "tests/tags/sine_encoder.h"

namespace {

// Each test gets a fresh fixture: its own text pool, its own directory and a zeroed song. A test
// makes a file with encode() or dir.write_file(), then read() points the song at it and runs
// find_id3, which fills the same song that the test inspects. The song is not cleared between two
// reads in one test, so earlier values show what a read replaces and what it keeps. The pool is
// declared first and so destroyed last, after the song whose texts come from it.
class Id3libTest : public ::testing::Test {
  protected:
    // Encodes a one-second MP3 with `options` into `name`; returns its path.
    std::string encode(const std::string& name, std::vector<std::string> options) {
        std::string path = dir / name;
        // The codec goes in front and the output path at the end, because output options apply to
        // the file named after them.
        options.insert(options.begin(), {"-c:a", "libmp3lame"});
        options.push_back(path);
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void. A failed
        // encode is reported here, but the test goes on with the path.
        EXPECT_TRUE(encode_sine(options)) << name;
        return path;
    }
    // The path is taken by value, so find_id3 works on this call's own writable buffer and not on
    // the caller's string.
    int read(std::string path) {
        song.path = pool_text(path.c_str());
        return LiravaID3lib::find_id3(path.data(), &song);
    }

    ScopedTextPool pool;
    TempDir dir;
    _obj_info song{};
};

TEST_F(Id3libTest, Id3v23TagIsRead) {
    std::string path =
        encode("v23.mp3", {"-id3v2_version", "3", "-metadata", "title=T\xc3\xaftle", "-metadata",
                           "artist=Artist", "-metadata", "album=Album", "-metadata", "track=5/12",
                           "-metadata", "date=2004", "-metadata", "genre=Rock"});
    EXPECT_EQ(read(path), 1);
    // The encoder writes the title in UTF-16; it arrives as UTF-8.
    EXPECT_STREQ(song.title, "T\xc3\xaftle");
    EXPECT_STREQ(song.artist, "Artist");
    EXPECT_STREQ(song.album, "Album");
    // Only the number before the slash counts; the total of 12 is dropped.
    EXPECT_EQ(song.track, 5u);
    EXPECT_STREQ(song.year, "2004");
    EXPECT_STREQ(song.genre, "Rock");
    // Measured from the audio: one second of tone.
    EXPECT_NEAR(song.duration, 1000u, 100u);
    EXPECT_EQ(song.flags, 0u);
}

TEST_F(Id3libTest, Id3v24TagIsReadByTheBuiltInReader) {
    // id3lib 3.8 does not read ID3v2.4: the built-in reader takes the file,
    // its texts and the year of its recording time.
    std::string path =
        encode("v24.mp3", {"-id3v2_version", "4", "-write_id3v1", "1", "-metadata",
                           "title=\xd0\x9f\xd1\x80\xd0\xb8", "-metadata", "artist=V24 Artist",
                           "-metadata", "album=\xe6\x97\xa5\xe6\x9c\xac", "-metadata", "track=9",
                           "-metadata", "date=1999-07-15", "-metadata", "genre=Rock"});
    EXPECT_EQ(read(path), 1);
    EXPECT_STREQ(song.title, "\xd0\x9f\xd1\x80\xd0\xb8");
    EXPECT_STREQ(song.artist, "V24 Artist");
    EXPECT_STREQ(song.album, "\xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(song.track, 9u);
    EXPECT_STREQ(song.year, "1999");
    EXPECT_STREQ(song.genre, "Rock");
}

TEST_F(Id3libTest, RereadReplacesTrackAndDefaultsMissingFrames) {
    std::string with_track = encode(
        "track.mp3", {"-id3v2_version", "3", "-metadata", "title=Song", "-metadata", "track=5"});
    std::string without = encode("plain.mp3", {"-id3v2_version", "3", "-metadata", "title=Other"});
    // The track field holds the play count in multiples of TRACK_PLAY_COUNT_ONE with the track
    // number below it. 0x0f0f is an old number that the read must replace with 5 without touching
    // the two plays.
    song.track = 2 * TRACK_PLAY_COUNT_ONE + 0x0f0f;
    // Neither file has an artist, so this text must survive both reads.
    song.artist = pool_text("Kept Artist");
    read(with_track);
    EXPECT_EQ(song.track, 2 * TRACK_PLAY_COUNT_ONE + 5);
    EXPECT_STREQ(song.year, "0000");
    read(without);
    // A file without a track number clears the 5 left by the first read; it does not keep it as it
    // keeps a missing text.
    EXPECT_EQ(song.track, 2 * TRACK_PLAY_COUNT_ONE);
    EXPECT_STREQ(song.title, "Other");
    EXPECT_STREQ(song.artist, "Kept Artist");
}

TEST_F(Id3libTest, NumbersAreTakenFromTheStartOfTheText) {
    std::string frames = id3v2_text_frame("TIT2", "Title") + id3v2_text_frame("TRCK", "3/12") +
                         id3v2_text_frame("TLEN", "1234ms") + id3v2_text_frame("TYER", "1987");
    // The zero bytes after the tag hold no MPEG frame, so the 1234 ms below can only come from
    // TLEN.
    std::string path = dir.write_file("made.mp3", id3v2_tag(frames) + std::string(256, '\0'));
    EXPECT_EQ(read(path), 1);
    EXPECT_EQ(song.track, 3u);
    EXPECT_EQ(song.duration, 1234u);
    EXPECT_STREQ(song.year, "1987");
}

TEST_F(Id3libTest, LongTextIsCutToTheBuffer) {
    std::string title(5000, 't');
    std::string path = encode("long.mp3", {"-id3v2_version", "3", "-metadata", "title=" + title});
    ID3_Tag tag(nullptr);
    tag.Link(path.c_str());
    // Filled with a visible character, so the terminating zero found below must have been written
    // by get_field.
    std::vector<char> buffer(ID3LIB_TEXT_BUFFER_SIZE, '#');
    EXPECT_EQ(LiravaID3lib::get_field(&tag, ID3FID_TITLE, buffer.data()), 1);
    // One byte goes to the terminator. The cut is exercised only while ID3LIB_TEXT_BUFFER_SIZE is
    // at most 5000, the length of the title.
    EXPECT_EQ(std::string(buffer.data()), title.substr(0, ID3LIB_TEXT_BUFFER_SIZE - 1));
    EXPECT_EQ(LiravaID3lib::get_field(&tag, ID3FID_ALBUM, buffer.data()), 0);
    // The buffer still held the long title, so a missing frame must empty it as well as return 0.
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(Id3libTest, UnreadableFilesKeepTextsAndGetDefaults) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file is not created
    };
    // The cut file keeps 14 bytes: the ten-byte tag header and the four letters of the frame's
    // name, with no frame size or text.
    const Case cases[] = {
        {"missing.mp3", ""},
        {"noise.mp3", std::string(700, '\x55')},
        {"cut.mp3", id3v2_tag(id3v2_text_frame("TIT2", "Title")).substr(0, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.bytes.empty() ? dir / c.name : dir.write_file(c.name, c.bytes);
        // Old values are set again for each case, so that a result left by the previous file
        // cannot pass.
        song = {};
        song.title = pool_text("Kept");
        song.track = TRACK_PLAY_COUNT_ONE + 4;
        song.duration = 99;
        // The result is 1 even for a file that does not exist, so callers cannot use it to tell
        // whether a tag was read.
        EXPECT_EQ(read(path), 1);
        EXPECT_STREQ(song.title, "Kept");
        EXPECT_EQ(song.track, TRACK_PLAY_COUNT_ONE);
        EXPECT_EQ(song.duration, 0u);
        EXPECT_STREQ(song.year, "0000");
    }
    // A tag claiming far more than the file holds is the library's to cut.
    EXPECT_EQ(read(dir.write_file("huge.mp3", id3v2_tag_claiming(0x0fffffff, "TIT2"))), 1);
}

}  // namespace
