// Musepack and WavPack durations, read when an APE or ID3v1 tag is found, and
// a real WavPack file made by ffmpeg.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/cascade_file.h"
#include "tests/tags/ape_fixtures.h"

namespace {

// Follows each header in the tables below, since the duration is looked at only once a tag has
// been found.
const std::string TAG = ape_tag({ape_item("Title", "T")});

using DurationTest = ApeTest;

TEST_F(DurationTest, MusepackDuration) {
    struct Case {
        const char* name;
        std::string header;
        unsigned long ms;
    };
    // Every frame holds 1152 samples, and the version 7 header gives the count for the last one:
    // 999 * 1152 + 500 = 1151348 samples, at 44100 Hz 26107.66 ms, cut to 26107. Versions 4 to 6
    // count the last frame as empty, and 4 and 5 first drop one more: 1002 frames become 1000 *
    // 1152 samples, or 26122 ms.
    const Case cases[] = {
        {"version 7 at 44100", mpc_sv7_header(1000, 0, 500), 26107},
        {"version 7 at 48000", mpc_sv7_header(1001, 1, 0), 24000},
        {"version 7 needs 64 bits", mpc_sv7_header(0xFFFFFFFF, 3, 0x7FF), 154618822647},
        {"no frames", mpc_sv7_header(0, 0, 500), 0},
        {"one frame, no samples", mpc_sv7_header(1, 0, 0), 0},
        {"version 6", mpc_old_header(6, 1001), 26122},
        {"version 5 drops a frame", mpc_old_header(5, 1002), 26122},
        {"version 4 frames in the high half", mpc_old_header(4, 1002u << 16), 26122},
        {"version 5 without frames", mpc_old_header(5, 0), 0},
        {"version 4 without frames", mpc_old_header(4, 0xFFFF), 0},
        {"not Musepack", "MP-" + mpc_sv7_header(1000, 0, 500).substr(3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag is read whatever the header is worth, so the cases without a duration return 1
        // as well. One processor serves all cases, so a 0 also shows that the duration before it
        // was not kept.
        ASSERT_EQ(read(c.header + TAG, "mpc"), 1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.ms);
        EXPECT_STREQ(tags.GetTitle(), "T");
    }
}

TEST_F(DurationTest, WavPackDuration) {
    // Takes the header by value, so `good` stays as it is and each case differs from it in one
    // byte.
    auto with_byte = [](std::string header, size_t at, unsigned char value) {
        header[at] = static_cast<char>(value);
        return header;
    };
    const std::string good = wavpack_header(441000, 9);
    struct Case {
        const char* name;
        std::string header;
        unsigned long ms;
    };
    // The duration is samples * 1000 / rate, cut to whole milliseconds: 0xFFFFFFFE samples at 6000
    // Hz give 715827882, though the product is far beyond 32 bits. A total of 0xFFFFFFFF means
    // unknown. Bytes 8 and 9 are the little-endian stream version, taken from 0x402 to 0x410.
    const Case cases[] = {
        {"441000 samples at 44100", good, 10000},
        {"rate index 0", wavpack_header(6000, 0), 1000},
        {"rate index 14", wavpack_header(192000, 14), 1000},
        {"needs 64 bits", wavpack_header(0xFFFFFFFE, 0), 715827882},
        {"rate index 15", wavpack_header(441000, 15), 0},
        {"no total given", wavpack_header(0xFFFFFFFF, 9), 0},
        {"no block samples", wavpack_header(441000, 9, 0), 0},
        {"stream version 0x402", with_byte(good, 8, 2), 10000},
        {"stream version 0x40F", with_byte(good, 8, 15), 10000},
        {"stream version 0x401", with_byte(good, 8, 1), 0},
        {"stream version 0x410", with_byte(good, 8, 0x10), 10000},
        {"stream version 0x411", with_byte(good, 8, 0x11), 0},
        {"stream version 0x507", with_byte(good, 9, 5), 0},
        {"odd block size", with_byte(good, 4, 0xE9), 0},
        {"block size byte 6 at 16", with_byte(good, 6, 16), 0},
        {"block size byte 6 negative", with_byte(good, 6, 0x80), 10000},
        {"block size byte 7 set", with_byte(good, 7, 1), 0},
        {"wrong marker", with_byte(good, 0, 'W'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(c.header + TAG, "wv"), 1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.ms);
    }
}

TEST_F(DurationTest, DurationsComeWithAnId3v1TagToo) {
    // The APE check fails on an ID3v1 tag alone, which is then read.
    ASSERT_EQ(read(mpc_sv7_header(1000, 0, 500) + id3v1_tag("From ID3"), "mpc"), 1);
    EXPECT_STREQ(tags.GetTitle(), "From ID3");
    EXPECT_EQ(tags.GetDurationInMilliseconds(), 26107u);
}

TEST_F(DurationTest, ReadsAWavPackFileMadeByFfmpeg) {
    std::string path = tmp / "out.wv";
    std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=d=1 -c:a wavpack "
        "-metadata title=T -metadata artist=A '" +
        path + "'";
    // The shell also returns nonzero when ffmpeg is missing, so the test then fails and is not
    // skipped.
    ASSERT_EQ(system(command.c_str()), 0) << command;

    CascadeFileStream file;
    ASSERT_TRUE(file.Open(path.c_str()));
    // The cast gives both list elements the same type, without which the list's type could not be
    // deduced. The second pass reads the same open file again, so it must not depend on where the
    // first left the position.
    for (const char* extension : {"wv", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(extension ? extension : "no extension");
        ASSERT_EQ(extension ? tags.SetInputStream(&file, extension) : tags.SetInputStream(&file),
                  1);
        EXPECT_STREQ(tags.GetTitle(), "T");
        EXPECT_STREQ(tags.GetArtist(), "A");
        // Four blanks are the answer of a valid tag without a track; without a valid tag it would
        // be an empty text.
        EXPECT_STREQ(tags.GetTrack(), "    ");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 1000u);
    }
}

}  // namespace
