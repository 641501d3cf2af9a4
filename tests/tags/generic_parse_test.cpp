// The generic tag reader: WAV durations from the RIFF chunk list, and the
// tag processor's results copied into a song record.

#include "tags/generic_parse.h"

#include <gtest/gtest.h>

#include <string>

#include "library/library_text.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/sine_encoder.h"
#include "tests/tags/tag_fixtures.h"
#include "tests/tags/wav_fixtures.h"

namespace {

// The stream object is a local that outlives the call, so the reader works on an open stream and
// needs no file on disk. The result is in milliseconds, and 0 stands for every input whose length
// can't be worked out.
unsigned long wav_duration(const std::string& bytes) {
    BytesStream stream(bytes);
    return LiravaTAG::get_duration_wav(stream.get());
}

TEST(WavDuration, FromTheChunkList) {
    struct Case {
        const char* name;
        std::string bytes;
        unsigned long duration;
    };
    const std::string fmt = riff_chunk("fmt ", pcm_format(2, 44100, 16));
    // The chunk claims 176400 bytes but carries none, so the duration has to come from the size
    // field. 44100 samples of 2 channels and 2 bytes make 176400 bytes a second, hence 1000 ms.
    const std::string data = riff_chunk("data", 176400, "");
    // Block align 4 over 2 channels: 16 bits.
    const std::string fmt14 = riff_chunk("fmt ", pcm_format(2, 44100, 16).substr(0, 14));
    // A format chunk is accepted from 14 to 512 bytes: 16 + 496 passes, 13 and 513 give 0. The
    // largest data chunk at one byte a second lasts 4294967295000 ms, which is kept to its low 32
    // bits, 4294966296. Zero channels must be caught before the block align is divided by them.
    const Case cases[] = {
        {"canonical", canonical_wave_header(), 1000},
        {"14-byte format", wave_file(fmt14 + data), 1000},
        {"15-byte format",
         wave_file(riff_chunk("fmt ", pcm_format(2, 44100, 16).substr(0, 15)) + data), 1000},
        {"other chunks skipped",
         wave_file(riff_chunk("LIST", "odd") + fmt + riff_chunk("fact", le32(1)) + data), 1000},
        {"format of a larger size",
         wave_file(riff_chunk("fmt ", pcm_format(2, 44100, 16) + std::string(496, 'x')) + data),
         1000},
        {"mono 8 bits",
         wave_file(riff_chunk("fmt ", pcm_format(1, 8000, 8)) + riff_chunk("data", 4000, "")), 500},
        {"largest data chunk",
         wave_file(riff_chunk("fmt ", pcm_format(1, 1, 8)) + riff_chunk("data", 0xffffffff, "")),
         static_cast<uint32_t>(4294967295000ull)},
        {"format of 13 bytes",
         wave_file(riff_chunk("fmt ", pcm_format(2, 44100, 16).substr(0, 13)) + data), 0},
        {"format of 513 bytes",
         wave_file(riff_chunk("fmt ", pcm_format(2, 44100, 16) + std::string(497, 'x')) + data), 0},
        {"data before format", wave_file(data + fmt), 0},
        {"zero sample rate", wave_file(riff_chunk("fmt ", pcm_format(2, 0, 16)) + data), 0},
        {"zero channels in a 14-byte format",
         wave_file(riff_chunk("fmt ", pcm_format(0, 44100, 16).substr(0, 14)) + data), 0},
        {"format cut short",
         wave_file(riff_chunk("fmt ", 16, pcm_format(2, 44100, 16).substr(0, 9))), 0},
        {"no data chunk", wave_file(fmt), 0},
        {"chunk running past the end", wave_file(fmt + riff_chunk("LIST", 1000, "data") + data), 0},
        {"not RIFF", "RIFX" + canonical_wave_header().substr(4), 0},
        {"not WAVE", canonical_wave_header().replace(8, 4, "AVI "), 0},
        {"header cut short", canonical_wave_header().substr(0, 11), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wav_duration(c.bytes), c.duration);
    }
    // A null stream counts as one without a duration and must not be dereferenced.
    EXPECT_EQ(LiravaTAG::get_duration_wav(nullptr), 0u);
}

class FindTagTest : public ::testing::Test {
  protected:
    // Writes `bytes` to `name` in the temporary directory and reads its tag
    // into `song`.
    int read(const std::string& name, const std::string& bytes) {
        // The path is kept in a member because find_tag takes a pointer into its characters.
        path = dir.write_file(name, bytes);
        song.path = pool_text(path.c_str());
        return LiravaTAG::find_tag(path.data(), &song);
    }

    // Members are destroyed in reverse order, so the pool outlives the song, whose texts point
    // into it.
    ScopedTextPool pool;
    TempDir dir;
    std::string path;
    // Value-initialised: texts start null and numbers 0, which the tests rely on to see what a
    // read left untouched.
    _obj_info song{};
};

// One second of silent WAV audio.
std::string one_second_wav() {
    return canonical_wave_header() + std::string(176400, '\0');
}

// The result tells whether a tag was found, not whether anything was learnt: it is 0 here although
// the duration is set.
TEST_F(FindTagTest, WavWithoutTagGetsItsDurationOnly) {
    EXPECT_EQ(read("song.wav", one_second_wav()), 0);
    EXPECT_EQ(song.duration, 1000u);
    EXPECT_EQ(song.title, nullptr);
}

TEST_F(FindTagTest, WavWithId3v1TagGetsNamesAndDuration) {
    // The tag block lies after the audio, outside the data chunk, so it adds nothing to the
    // duration.
    EXPECT_EQ(read("song.wav", one_second_wav() + v1_block(V1Fields{})), 1);
    EXPECT_STREQ(song.title, "Title");
    EXPECT_STREQ(song.artist, "Artist");
    EXPECT_STREQ(song.album, "Album");
    EXPECT_STREQ(song.year, "1999");
    EXPECT_STREQ(song.genre, "Rock");
    EXPECT_EQ(song.track, 7u);
    EXPECT_EQ(song.duration, 1000u);
    EXPECT_EQ(song.flags & SONG_ART_TAG, 0u);
}

// Only the WAV duration depends on the case of the extension. The tag at the end of a ".WAV" file
// is still read, as the second file shows.
TEST_F(FindTagTest, UpperCaseWavGetsNoWavDuration) {
    EXPECT_EQ(read("song.WAV", one_second_wav()), 0);
    EXPECT_EQ(song.duration, 0u);
    EXPECT_EQ(read("tagged.WAV", one_second_wav() + v1_block(V1Fields{})), 1);
    EXPECT_STREQ(song.title, "Title");
    EXPECT_EQ(song.duration, 0u);
}

TEST_F(FindTagTest, RealWavFileFromAnEncoder) {
    std::string wav = dir / "sine.wav";
    // An assertion, since without the encoded file the checks below would say nothing about the
    // reader.
    ASSERT_TRUE(encode_sine({wav}));
    EXPECT_EQ(LiravaTAG::find_tag(wav.data(), &song), 0);
    EXPECT_EQ(song.duration, 1000u);
}

TEST_F(FindTagTest, RereadKeepsPlayCountAndReplacesEveryText) {
    // The track field packs the play count above the track number. A reread swaps the number 5 for
    // the tag's 7 and leaves the count of 3 alone.
    song.track = 3 * TRACK_PLAY_COUNT_ONE + 5;
    song.artist = pool_text("Old Artist");
    song.genre = pool_text("Old Genre");
    V1Fields fields;
    fields.artist = "";
    ASSERT_EQ(read("song.mp3", file_ending_in(v1_block(fields), 500)), 1);
    EXPECT_EQ(song.track, 3 * TRACK_PLAY_COUNT_ONE + 7);
    // An absent artist is the pooled empty text, not null.
    EXPECT_EQ(song.artist, pool_text(""));
    EXPECT_STREQ(song.genre, "Rock");
    // A version 1.0 comment gives a blank track text: number 0.
    fields.comment = std::string(30, 'c');
    ASSERT_EQ(read("song.mp3", file_ending_in(v1_block(fields), 500)), 1);
    EXPECT_EQ(song.track, 3 * TRACK_PLAY_COUNT_ONE);
}

TEST_F(FindTagTest, UnrecognisedOrUnreadableFilesGiveZero) {
    const std::string tagged = file_ending_in(v1_block(V1Fields{}), 500);
    // The file ends in a valid tag, yet without an extension no format check is tried.
    EXPECT_EQ(read("no_extension", tagged), 0);
    EXPECT_EQ(read("plain.ogg", std::string(500, '\x55')), 0);

    std::string missing = dir / "missing.wav";
    // A value set beforehand shows that a failed open leaves the track as it was.
    song.track = 9;
    EXPECT_EQ(LiravaTAG::find_tag(missing.data(), &song), 0);
    EXPECT_EQ(song.duration, 0u);
    EXPECT_EQ(song.track, 9u);
    EXPECT_EQ(song.title, nullptr);
}

TEST_F(FindTagTest, DotInADirectoryNameMakesAnExtensionOfNoFormat) {
    // The extension is "Of/song": every format check runs and finds the tag.
    EXPECT_EQ(read("Best.Of/song", file_ending_in(v1_block(V1Fields{}), 500)), 1);
    EXPECT_STREQ(song.title, "Title");
}

}  // namespace
