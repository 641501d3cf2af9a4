// The MP4 walk on damaged and truncated files: sizes from the file never
// make it read past an atom, allocate absurdly, lose its place or loop.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/cascade_memory_stream.h"
#include "tags/mp4/mp4_atoms.h"
#include "tags/tag_processor.h"
#include "tests/tags/mp4_fixtures.h"

namespace {

using namespace mp4_fixture;

// Reads `bytes` as an M4A file; the title read, or "" without a tag.
struct Result {
    int found;
    std::string title;
    // Stays 0 whenever nothing was found, even if the file has a sound track, as the case of the
    // oversized udta shows.
    unsigned long ms;
};

// The title is copied into the Result's own string before the processor and the stream go out of
// scope.
Result read_m4a(const std::string& bytes) {
    CascadeMemoryStream stream;
    stream.AttachMemory(bytes.data(), bytes.size());
    TagProcessor tags;
    int found = tags.SetInputStream(&stream, "m4a");
    return {found, tags.GetTitle(), tags.GetDurationInMilliseconds()};
}

std::string title_item(const std::string& title) {
    return item(copyright("nam"), title);
}

// Each case breaks one size and states how much must still be read. Items ahead of the damage keep
// their values, and a bad atom may cost its own value or what follows it, but not what was already
// read.
TEST(Mp4DamagedTest, SizesThatDoNotFit) {
    std::string title = title_item("Title");
    std::string artist = item(copyright("ART"), "Artist");
    std::string data_header = be32(0) + "data" + be32(1) + be32(0);
    struct Case {
        const char* name;
        std::string file;
        Result expected;
    };
    // Where the artist follows a broken title item, a result of 1 with an empty title shows that
    // the walk stepped over the bad item and reached the artist. 24 bytes is the least an item can
    // have: 8 for its own header and 16 for the data atom's size, name, type and locale. The item
    // whose data atom claims 9999 bytes is 26 bytes long, so 26 - 24 leaves the two letters "Ti".
    const Case cases[] = {
        {"item larger than ilst",
         m4a_with_items(title + atom_claiming(5000, copyright("ART"), "x")),
         {1, "Title", 10000}},
        {"item size below 8",
         m4a_with_items(title + be32(4) +
                        "\xA9"
                        "ART" +
                        artist),
         {1, "Title", 10000}},
        {"item size 0",
         m4a_with_items(title + be32(0) +
                        "\xA9"
                        "ART" +
                        artist),
         {1, "Title", 10000}},
        {"item below 24 bytes",
         m4a_with_items(atom(copyright("nam"), be32(0) + "data") + artist),
         {1, "", 10000}},
        {"item that is not data",
         m4a_with_items(atom(copyright("nam"), be32(0) + "text" + be32(0) + be32(0) + "T")),
         {0, "", 0}},
        // The data atom claims more than the item: the item's size bounds the value.
        {"data atom larger than its item",
         m4a_with_items(atom(copyright("nam"), be32(9999) + "data" + be32(1) + be32(0) + "Ti") +
                        artist),
         {1, "Ti", 10000}},
        {"trkn value too short",
         m4a_with_items(item("trkn", be16(0)) + title),
         {1, "Title", 10000}},
        {"udta larger than moov",
         m4a_file(mvhd() + sound_trak() + atom_claiming(99999, "udta", "")),
         {0, "", 0}},
        {"moov larger than the file (truncated)",
         ftyp() + atom_claiming(99999, "moov", mvhd() + sound_trak() + udta(title)),
         {1, "Title", 10000}},
        {"top-level atom of size 0",
         ftyp() + atom_claiming(0, "free", "") + atom("moov", udta(title)),
         {0, "", 0}},
        {"64-bit size",
         ftyp() + atom_claiming(1, "moov", be32(0) + be32(16) + udta(title)),
         {0, "", 0}},
        {"ftyp too small for a brand",
         atom_claiming(8, "ftyp", "") + atom("moov", udta(title)),
         {0, "", 0}},
        {"meta too small for its version",
         m4a_file(mvhd() + atom("udta", atom("meta", std::string(2, '\0'))) + udta(title)),
         {1, "Title", 0}},
        {"empty file", "", {0, "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = read_m4a(c.file);
        EXPECT_EQ(result.found, c.expected.found);
        EXPECT_EQ(result.title, c.expected.title);
        EXPECT_EQ(result.ms, c.expected.ms);
    }
}

// Only the sample tables are damaged; the tag stays whole. Every case must therefore still find
// the title, and a bad table costs no more than the duration.
TEST(Mp4DamagedTest, SampleTablesThatDoNotFit) {
    std::string items = udta(title_item("T"));
    // The atom claims 4294967295 runs but has bytes for one. That run is 441 samples of 100 units,
    // 44100 units in all, which is 1000 ms at 44100 Hz.
    std::string huge_stts = atom("stts", be32(0) + be32(0xFFFFFFFF) + be32(441) + be32(100));
    // The second zero is the common sample size; zero means that a table of sizes follows. Two
    // sizes are present, to match the two samples of 22050 units in its case.
    std::string huge_stsz = atom("stsz", be32(0) + be32(0) + be32(0xFFFFFFFF) + be32(7) + be32(7));
    // The entry's size of 20 is true (4 + 4 + 12), but the entry ends before its channel count and
    // sample rate.
    std::string short_entry =
        atom("stsd", be32(0) + be32(1) + be32(20) + "mp4a" + std::string(12, 0));
    // With two entries no single rate holds for the track: 44100 units would last 1000 ms by the
    // first and about 5512 ms by the second. The expected duration is 0.
    std::string two_entries =
        atom("stsd", be32(0) + be32(2) + sound_entry(44100) + sound_entry(8000));
    // substr(4) drops the entry's real size, and 999 takes its place, far beyond the end of stsd.
    std::string entry_too_long =
        atom("stsd", be32(0) + be32(1) + be32(999) + sound_entry(44100).substr(4));
    struct Case {
        const char* name;
        std::string stbl_children;
        unsigned long ms;
    };
    // Every case that can be measured adds up to 44100 units, as 441 x 100 or 2 x 22050, so one
    // second is the only right answer. A 0 means the tables were given up.
    const Case cases[] = {
        // Capped by the atom's bytes: one run of 441 samples, two sizes.
        {"stts count beyond the atom", stsd(sound_entry(44100)) + huge_stts + stsz_table(441),
         1000},
        {"stsz count beyond the atom", stsd(sound_entry(44100)) + stts({{2, 22050}}) + huge_stsz,
         1000},
        {"stts with bytes left over",
         stsd(sound_entry(44100)) +
             atom("stts", be32(0) + be32(1) + be32(441) + be32(100) + "xyz") + stsz_table(441),
         1000},
        {"stts without its count", stsd(sound_entry(44100)) + atom("stts", be32(0)) + stsz_table(4),
         0},
        {"sample entry shorter than its fields", short_entry + stts({{441, 100}}) + stsz_table(441),
         0},
        {"two sample entries", two_entries + stts({{441, 100}}) + stsz_table(441), 0},
        {"sample entry beyond stsd", entry_too_long + stts({{441, 100}}) + stsz_table(441), 0},
        {"unknown child in stbl is stepped over",
         stsd(sound_entry(44100)) + stts({{441, 100}}) + atom("sgpd", "") + stsz_table(441), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither mvhd() nor trak() states a usable duration here; one that did would be taken
        // before the tables and hide what these cases check.
        Result result =
            read_m4a(m4a_file(mvhd() + trak(sound_minf(stbl(c.stbl_children))) + items));
        EXPECT_EQ(result.found, 1);
        EXPECT_EQ(result.title, "T");
        EXPECT_EQ(result.ms, c.ms);
    }
}

// A duration needs smhd, dinf and stbl in exactly this order. Any other arrangement gives 0, while
// the title in udta is still read.
TEST(Mp4DamagedTest, MinfOutOfOrder) {
    // Eight bytes after the atom header is the size expected of smhd; the second case uses twelve
    // and loses the duration.
    std::string smhd = atom("smhd", std::string(8, '\0'));
    std::string dinf = atom("dinf", "");
    std::string table = sound_stbl(44100, ten_seconds(), stsz_table(431));
    struct Case {
        const char* name;
        std::string children;
        unsigned long ms;
    };
    // The trailing "junk" is four bytes, fewer than an atom header's eight, and must not cost a
    // duration already read.
    const Case cases[] = {
        {"in order", smhd + dinf + table, 10000},
        {"smhd of another size", atom("smhd", std::string(12, '\0')) + dinf + table, 0},
        {"no dinf", smhd + table, 0},
        {"stbl first", table + smhd + dinf, 0},
        {"bytes after stbl", smhd + dinf + table + "junk", 10000},
        {"nothing after smhd", smhd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result =
            read_m4a(m4a_file(mvhd() + trak(atom("minf", c.children)) + udta(title_item("T"))));
        EXPECT_EQ(result.found, 1);
        EXPECT_EQ(result.title, "T");
        EXPECT_EQ(result.ms, c.ms);
    }
}

TEST(Mp4DamagedTest, EveryTruncationReadsSafely) {
    // The cover, genre and track number come after the title, so the cuts also fall inside binary
    // values and not just inside text.
    std::string file =
        m4a_with_items(title_item("Title") + item("covr", std::string("\x89PNG....")) +
                       item("gnre", be16(18)) + item("trkn", std::string(8, '\1')));
    // Runs up to and including the full size, so both the empty file and the whole one are read.
    for (size_t length = 0; length <= file.size(); ++length) {
        Result result = read_m4a(file.substr(0, length));
        // Only a whole title item can be read, and only whole.
        EXPECT_TRUE(result.title.empty() || result.title == "Title") << length;
    }
    // Without this check the loop would also pass if no title were ever read, since an empty one
    // is accepted at every length.
    EXPECT_EQ(read_m4a(file).title, "Title");
}

TEST(Mp4DamagedTest, EveryCorruptByteReadsSafely) {
    std::string file = m4a_with_items(title_item("Title") + item("trkn", std::string(8, '\1')));
    const size_t text_at = file.find("Title");
    // Fatal, because text_at is used in the arithmetic below, and npos would make the ranges
    // meaningless.
    ASSERT_NE(text_at, std::string::npos);
    for (size_t at = 0; at < file.size(); ++at) {
        // Zero shrinks a size or ends a text, 0x07 is a control character that is still valid
        // text, and 0xFF makes a size huge and never occurs in UTF-8.
        for (char value : {'\0', '\x07', '\xFF'}) {
            std::string damaged = file;
            damaged[at] = value;
            Result result = read_m4a(damaged);
            // The mask matters where char is signed: '\xFF' would otherwise be printed as -1 and
            // not as 255.
            SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(value & 0xFF));
            EXPECT_TRUE(result.found == 0 || result.found == 1);
            // 5 is the length of "Title". Outside those bytes the damage hits structure or another
            // item, so a partly read title would mean a wrong size was believed.
            if (at < text_at || at >= text_at + 5) {
                // The title is read whole from its own item, or not at all.
                EXPECT_TRUE(result.title.empty() || result.title == "Title") << result.title;
                continue;
            }
            // A damaged text is still the tag's text, read within its item.
            EXPECT_EQ(result.found, 1);
            std::string expected = file.substr(text_at, 5);
            if (value == '\0') {
                // A zero byte ends the text: at the third letter it leaves "Ti".
                expected.resize(at - text_at);
            } else {
                // 0xFF is not valid UTF-8 and arrives as the three bytes of U+FFFD, so the
                // expected title grows from 5 bytes to 7. 0x07 passes through unchanged.
                expected.replace(at - text_at, 1, value == '\xFF' ? "\xEF\xBF\xBD" : "\x07");
            }
            EXPECT_EQ(result.title, expected);
        }
    }
}

TEST(Mp4SampleInfoTest, FindsEachSamplesRun) {
    // Each run is a sample count and a duration. Samples 0 and 1 last 10, the empty run covers
    // nothing, and samples 2 to 4 last 20.
    qt_time_run runs[] = {{2, 10}, {0, 99}, {3, 20}};
    uint32_t sizes[] = {1, 2, 3, 4, 5, 6, 7};
    demux_res_t demux{};
    demux.duration_table = runs;
    demux.duration_count = 3;
    demux.size_table = sizes;
    // Seven sizes against five timed samples: sample 5 has a size but no duration, and must fail
    // with both outputs at 0.
    demux.size_count = 7;
    struct Case {
        unsigned long sample;
        int found;
        unsigned long duration, size;
    };
    // In order, then backwards, then beyond the runs and the sizes.
    const Case cases[] = {{0, 1, 10, 1}, {1, 1, 10, 2}, {2, 1, 20, 3}, {4, 1, 20, 5},
                          {3, 1, 20, 4}, {0, 1, 10, 1}, {5, 0, 0, 0},  {7, 0, 0, 0}};
    // One demux serves all the cases, so each lookup follows the one before it. Going from 4 back
    // to 3 and then to 0 shows that samples need not be asked for in rising order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        unsigned long duration = 0, size = 0;
        EXPECT_EQ(get_sample_info(&demux, c.sample, &duration, &size), c.found);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(size, c.size);
    }
    // Sample 0 was found a moment ago. With no runs left it must fail, whatever the earlier
    // lookups left in demux.
    demux.duration_count = 0;
    unsigned long duration = 0, size = 0;
    EXPECT_EQ(get_sample_info(&demux, 0, &duration, &size), 0);
}

TEST(Mp4SampleInfoTest, LargeTablesWithManyRuns) {
    // A million samples in 65536 runs: walking the runs for each sample
    // would take tens of billions of steps.
    constexpr uint32_t RUNS = 65536, PER_RUN = 16;
    // 65536 runs of 16 samples are 1048576 samples; at 3 units each that makes the 3145728 units
    // checked below.
    Runs runs(RUNS, {PER_RUN, 3});
    // A common size of 0, then four bytes for each sample: about 4 MiB of sizes, all of them zero.
    std::string sizes =
        be32(0) + be32(0) + be32(RUNS * PER_RUN) + std::string(RUNS * PER_RUN * 4, '\0');
    Result result = read_m4a(
        m4a_file(mvhd() + sound_trak(48000, runs, atom("stsz", sizes)) + udta(title_item("T"))));
    // Nothing here measures time. A slow lookup would still give this number and would show only
    // as a test that takes very long.
    EXPECT_EQ(result.ms, 65536u);  // 3145728 units at 48000 Hz
}

}  // namespace
