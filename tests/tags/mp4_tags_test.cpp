// The MP4 walk on well-formed files: which files it accepts, the items it
// reads into the tag buffers, the cover picture and the duration.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/mp4_fixtures.h"
#include "tests/tags/picture_files.h"

namespace {

using namespace mp4_fixture;

// A tag processor reading one fixture from memory.
class Mp4Test : public ::testing::Test {
  protected:
    // Copies `bytes` into the fixture first, so the memory the stream is attached to outlives a
    // caller's temporary string. The attaching has to come after the assignment, which may move
    // the storage. Returns what SetInputStream gives: 1 when a tag is found, 0 when none is.
    int read(const std::string& bytes, const char* extension = "m4a") {
        d_bytes = bytes;
        d_stream.AttachMemory(d_bytes.data(), d_bytes.size());
        return tags.SetInputStream(&d_stream, extension);
    }

    // Shared by the cases a test loops over, so a case expecting an empty title also shows that
    // the title of the case before it is gone.
    TagProcessor tags;

  private:
    std::string d_bytes;
    CascadeMemoryStream d_stream;
};

// The eight signature bytes tell the type; the 20000 bytes after them are filler, compared when
// the picture is written out.
const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20000, 'p');

TEST_F(Mp4Test, ReadsItemsAndDuration) {
    // The trkn value is four 16-bit numbers: the second, 7, is the track and reads back with two
    // digits as "07", while the 12 after it does not appear in the text.
    std::string items = item(copyright("nam"), "Title") + item(copyright("ART"), "Artist") +
                        item(copyright("alb"), "Album") + item(copyright("day"), "2004") +
                        item(copyright("gen"), "Jazz") + item(copyright("cmt"), "Comment") +
                        item(copyright("too"), "Encoder") +
                        item("trkn", be16(0) + be16(7) + be16(12) + be16(0));
    // By extension, and by content through the other checks.
    for (const char* extension : {"m4a", "M4A", "noneX"}) {
        SCOPED_TRACE(extension);
        ASSERT_EQ(read(m4a_with_items(items), extension), 1);
        EXPECT_STREQ(tags.GetTitle(), "Title");
        EXPECT_STREQ(tags.GetArtist(), "Artist");
        EXPECT_STREQ(tags.GetAlbum(), "Album");
        EXPECT_STREQ(tags.GetYear(), "2004");
        EXPECT_STREQ(tags.GetGenre(), "Jazz");
        EXPECT_STREQ(tags.GetComment(), "Comment");
        EXPECT_STREQ(tags.GetTrack(), "07");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 10000u);
        EXPECT_EQ(tags.GetHasImage(), 0);
    }
}

TEST_F(Mp4Test, OnlyTheM4AAndAudiobookBrandsAreAccepted) {
    struct Case {
        const char* brand;
        int result;
    };
    // The file is the same but for its brand, so the brand alone decides the result. The match
    // minds case: "M4A " passes and "m4a " does not.
    const Case cases[] = {{"M4A ", 1}, {"M4B ", 1}, {"mp42", 0}, {"isom", 0}, {"m4a ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand);
        std::string file =
            m4a_file(mvhd() + sound_trak() + udta(item(copyright("nam"), "T")), c.brand);
        EXPECT_EQ(read(file), c.result);
        // Asked again straight after the read, without rewinding the stream here; the check has to
        // agree with the read's result.
        EXPECT_EQ(tags.CheckForQTTags(), c.result);
    }
}

TEST_F(Mp4Test, LayoutsOfOtherWriters) {
    std::string items = udta(item(copyright("nam"), "Title"));
    std::string iods = atom("iods", be32(0) + "\x10\x07\x00\x4f\xff\xff\x29\x15\xff");
    struct Case {
        const char* name;
        std::string file;
        int result;
        // Text the messages on stderr must contain; an empty one is found in any output, so it
        // asks for nothing.
        const char* message;
    };
    // An unknown atom is stepped over inside moov but ends the walk at the top level, where "wide"
    // leads to 0. An mdat before the moov is passed by its size. A size of 0 means the atom runs
    // to the end of the file, so the moov written behind it counts as mdat data and its items are
    // not found.
    const Case cases[] = {
        // An atom moov's walk does not know is reported and stepped over.
        {"iods before trak", m4a_file(mvhd() + iods + sound_trak() + items), 1,
         "(moov) unknown chunk id: iods\n"},
        {"iods after the items", m4a_file(mvhd() + sound_trak() + items + iods), 1, ""},
        {"mdat before moov",
         ftyp() + atom("mdat", std::string(32, '\0')) + atom("moov", mvhd() + items), 1, ""},
        {"mdat before a moov without items",
         ftyp() + atom("mdat", std::string(32, '\0')) + atom("moov", mvhd()), 0, ""},
        {"mdat to the end of the file", ftyp() + be32(0) + "mdat" + atom("moov", mvhd() + items), 0,
         ""},
        {"unknown top-level atom", ftyp() + atom("wide", "") + atom("moov", mvhd() + items), 0, ""},
        {"no ftyp", atom("moov", mvhd() + items), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(c.file), c.result);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        // A rejected file must leave an empty title, even when the case before it had filled one
        // in.
        EXPECT_STREQ(tags.GetTitle(), c.result ? "Title" : "");
    }
}

TEST_F(Mp4Test, TextItemsAreCutToTheirBuffers) {
    std::string title(300, 't');
    std::string comment(600, 'c');
    // The album needs its explicit length of 9, or the string would already end at the NUL and the
    // bytes after it would not reach the reader.
    std::string items =
        item(copyright("nam"), title) + item(copyright("day"), "2004-05-06T07:08:09Z and more") +
        item(copyright("cmt"), comment) + item(copyright("ART"), "Spaces   ") +
        item(copyright("alb"), std::string("Nul\0after", 9)) + item(copyright("gen"), "");
    ASSERT_EQ(read(m4a_with_items(items)), 1);
    // The limits are in characters of text: 300 are cut to 256 for the title, 600 to 512 for the
    // comment.
    EXPECT_EQ(tags.GetTitle(), title.substr(0, 256));
    EXPECT_STREQ(tags.GetYear(), "2004");  // the year of the date
    EXPECT_EQ(tags.GetComment(), comment.substr(0, 512));
    EXPECT_STREQ(tags.GetArtist(), "Spaces");  // each item read from its own start
    EXPECT_STREQ(tags.GetAlbum(), "Nul");
    EXPECT_STREQ(tags.GetGenre(), "");
}

TEST_F(Mp4Test, GenreCodes) {
    struct Case {
        std::string value;
        const char* genre;
    };
    // A gnre code is one more than the ID3v1 genre number, so 1 is Blues (number 0) and 18 is Rock
    // (number 17). The codes 0 and 149 fall just outside the range. The single byte 0x12 would be
    // 18 if it were taken for a number, but a code needs two bytes.
    const Case cases[] = {
        {be16(18), "Rock"},  {be16(1), "Blues"},    {be16(148), "SynthPop"},
        {be16(0), "Custom"}, {be16(149), "Custom"}, {"\x12", "Custom"},  // too short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.genre);
        // The text genre comes first, so "Custom" in the result shows that a bad code leaves the
        // earlier genre alone, and a good code replaces it.
        ASSERT_EQ(read(m4a_with_items(item(copyright("gen"), "Custom") + item("gnre", c.value))),
                  1);
        EXPECT_STREQ(tags.GetGenre(), c.genre);
    }
}

TEST_F(Mp4Test, CoverPicture) {
    std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'j');
    struct Case {
        const char* name;
        std::string value;
        bool process;
        long type;
        std::string written;  // albumart.png afterwards
    };
    // The type comes from the first bytes of the value, whether or not the picture is processed;
    // the file is written when processing is on and the bytes are a known picture.
    const Case cases[] = {
        {"png written", PNG, true, TAG_IMAGE_PNG, PNG},
        {"png only noted", PNG, false, TAG_IMAGE_PNG, ""},
        {"jpeg", jpeg, false, TAG_IMAGE_JPEG, ""},
        {"not a picture", "GIF89a", true, TAG_IMAGE_NONE, ""},
        {"too short to tell", "\x89P", true, TAG_IMAGE_NONE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the file from the first case would still be there in the second, which
        // expects none.
        remove_picture_files();
        tags.SetProcessImage(c.process);
        // The item after the picture is still read from its own start.
        ASSERT_EQ(read(m4a_with_items(item("covr", c.value) + item(copyright("nam"), "After"))), 1);
        EXPECT_STREQ(tags.GetTitle(), "After");
        EXPECT_EQ(tags.GetImageType(), c.type);
        EXPECT_EQ(tags.GetHasImage(), c.type != TAG_IMAGE_NONE ? 1 : 0);
        // A missing file reads as an empty string here, which is what the cases without a written
        // picture expect.
        EXPECT_EQ(picture_file(TAG_IMAGE_PNG).value_or(""), c.written);
    }
    // A picture alone is no tag.
    EXPECT_EQ(read(m4a_with_items(item("covr", PNG))), 0);
    // The picture is still noted although the read found no tag.
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_PNG);
}

TEST_F(Mp4Test, DurationFromTheSampleTables) {
    std::string items = udta(item(copyright("nam"), "T"));
    // An esds after the sample entry's fields, which the reader does not consume.
    std::string esds_entry = sound_entry(48000, atom("esds", std::string(30, 'e')));
    struct Case {
        const char* name;
        std::string trak;
        unsigned long ms;
    };
    // The duration is the units of the runs, as far as the listed samples reach, divided by the
    // rate and rounded down. With 400 samples just the first run counts: 400 * 1024 = 409600
    // units, and 409600 * 1000 / 44100 gives 9287. With 431 samples and one run of 100, the run is
    // the limit: 100 * 441 = 44100 units, or 1000 ms. An stsz without a table of sizes gives 0.
    const Case cases[] = {
        {"10 s at 44100 Hz", sound_trak(), 10000},
        {"uniform sample size", sound_trak(44100, ten_seconds(), stsz_uniform(431)), 0},
        {"rate 0", sound_trak(0), 0},
        {"no runs", sound_trak(44100, {}), 0},
        {"fewer samples than runs cover", sound_trak(44100, ten_seconds(), stsz_table(400)),
         9287},  // 409600 units
        {"more samples than runs cover", sound_trak(44100, {{100, 441}}), 1000},
        {"entry longer than its fields",
         trak(sound_minf(stbl(stsd(esds_entry) + stts({{48, 1000}}) + stsz_table(48)))), 1000},
        {"video track first",
         atom("trak", atom("mdia", atom("minf", atom("vmhd", std::string(12, '\0'))))) +
             sound_trak(),
         10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag is found in these cases even when the duration comes out as 0.
        ASSERT_EQ(read(m4a_file(mvhd() + c.trak + items)), 1);
        EXPECT_STREQ(tags.GetTitle(), "T");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.ms);
    }
}

TEST_F(Mp4Test, ALaterSoundTrackReplacesTheTables) {
    // The second track lasts 10 * 100 = 1000 units at 1000 Hz, so 1000 ms. Keeping the first track
    // would give 10000, and adding the two 11000.
    std::string file =
        m4a_file(mvhd() + sound_trak() + sound_trak(1000, {{10, 100}}, stsz_table(10)) +
                 udta(item(copyright("nam"), "T")));
    ASSERT_EQ(read(file), 1);
    EXPECT_EQ(tags.GetDurationInMilliseconds(), 1000u);
}

}  // namespace
