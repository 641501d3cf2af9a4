// Musepack stream version 8 durations: byte fixtures of the packet walk and
// the stream header, and a real file made by mpcenc.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/cascade_file.h"
#include "tests/support/child_process.h"
#include "tests/tags/ape_fixtures.h"
#include "tests/tags/sine_encoder.h"

namespace {

// A variable-length number: 7 bits a byte, most significant first, the high
// bit set on every byte but the last; padded with empty bytes to `min_bytes`.
std::string sv8_number(uint64_t value, size_t min_bytes = 1) {
    // Starts with the lowest seven bits, the one byte without the high bit, and puts the higher
    // groups in front of it. 300 becomes 0x82 0x2C: 300 & 0x7F is 0x2C, and 300 >> 7 is 2, which
    // gets the high bit. Padding adds 0x80 bytes at the front, which leave the value as it is.
    std::string bytes(1, static_cast<char>(value & 0x7F));
    for (value >>= 7; value > 0 || bytes.size() < min_bytes; value >>= 7)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return bytes;
}

// A packet whose size counts the key, the size bytes and the payload.
std::string sv8_packet(const std::string& key, const std::string& payload) {
    // The size counts its own bytes, so its length is raised until the number fits. With a
    // two-byte key and a payload of 125 bytes, one size byte gives 128, which needs two; two give
    // 129, which fits.
    size_t size_bytes = 1;
    while (sv8_number(key.size() + size_bytes + payload.size()).size() > size_bytes) ++size_bytes;
    return key + sv8_number(key.size() + size_bytes + payload.size()) + payload;
}

// A stream header payload: CRC, version, samples, silence, the rate byte and
// one more byte of fields not read.
std::string sv8_header(uint64_t samples, uint64_t silence, unsigned rate_index,
                       unsigned char version = 8) {
    // The rate index sits in the top three bits of its byte, and 0x1B fills the five below, so a
    // reader that does not shift them away gets a wrong index. Index 1 gives 0x3B.
    return std::string(4, '\x5A') + static_cast<char>(version) + sv8_number(samples) +
           sv8_number(silence) + static_cast<char>(rate_index << 5 | 0x1B) + '\x01';
}

// The packets start right behind the four marker bytes, and the walk begins there.
std::string sv8_file(const std::string& packets) {
    return "MPCK" + packets;
}

// Put behind the packets so that the read finds a tag even where the duration cannot be told; the
// cases can then expect 1 and check the duration by itself.
const std::string TAG = ape_tag({ape_item("Title", "T")});
// 44100 samples at rate index 0, 44100 Hz, make 1000 ms. The payload is 11 bytes, as the sample
// count takes three.
const std::string SH = sv8_packet("SH", sv8_header(44100, 0, 0));

using MusepackSv8Test = ApeTest;

TEST_F(MusepackSv8Test, StreamHeader) {
    struct Case {
        const char* name;
        std::string file;
        unsigned long ms;
    };
    const std::string sh_payload = sv8_header(44100, 0, 0);
    // Silence is taken off the sample count: 48510 - 4410 leaves 44100, or 1000 ms. A silence
    // larger than the count gives 0 rather than wrapping around. The 63-bit count would overflow
    // 64 bits if it were simply multiplied by 1000 before the division. A number may take nine
    // bytes, which hold 63 bits; ten are refused even when the extra ones are padding and the
    // value is small.
    const Case cases[] = {
        {"44100", sv8_file(SH), 1000},
        {"48000", sv8_file(sv8_packet("SH", sv8_header(96000, 0, 1))), 2000},
        {"37800", sv8_file(sv8_packet("SH", sv8_header(37800, 0, 2))), 1000},
        {"32000", sv8_file(sv8_packet("SH", sv8_header(16000, 0, 3))), 500},
        {"silence subtracted", sv8_file(sv8_packet("SH", sv8_header(44100 + 4410, 4410, 0))), 1000},
        {"silence equal to the count", sv8_file(sv8_packet("SH", sv8_header(4410, 4410, 0))), 0},
        {"silence larger than the count", sv8_file(sv8_packet("SH", sv8_header(4410, 4411, 0))), 0},
        {"63-bit count", sv8_file(sv8_packet("SH", sv8_header(INT64_MAX, 0, 0))),
         209146758205323714},
        {"rate index 4", sv8_file(sv8_packet("SH", sv8_header(44100, 0, 4))), 0},
        {"stream version 7", sv8_file(sv8_packet("SH", sv8_header(44100, 0, 0, 7))), 0},
        {"nine-byte count",
         sv8_file(sv8_packet(
             "SH", std::string(4, '\0') + '\x08' + sv8_number(44100, 9) + sv8_number(0) + '\0')),
         1000},
        {"ten-byte count",
         sv8_file(sv8_packet(
             "SH", std::string(4, '\0') + '\x08' + sv8_number(44100, 10) + sv8_number(0) + '\0')),
         0},
        {"header ends before the rate byte",
         sv8_file(sv8_packet("SH", sh_payload.substr(0, sh_payload.size() - 2))), 0},
        {"header ends inside the count", sv8_file(sv8_packet("SH", sh_payload.substr(0, 6))), 0},
        {"empty header", sv8_file(sv8_packet("SH", "")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(c.file + TAG, "mpc"), 1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.ms);
        EXPECT_STREQ(tags.GetTitle(), "T");
    }
}

TEST_F(MusepackSv8Test, PacketWalk) {
    // Builds `count` packets of four bytes with a key the walk steps over, to find how many it
    // reads before giving up.
    auto packets = [](int count) {
        std::string bytes;
        for (int i = 0; i < count; ++i) bytes += sv8_packet("RG", "\x01");
        return bytes;
    };
    struct Case {
        const char* name;
        std::string file;
        unsigned long ms;
    };
    // The walk looks at sixteen packets at most, so a header behind fifteen others is found and
    // one behind sixteen is not. It also stops by distance: a payload of 65530 bytes makes a
    // packet of 65535 with its key and three size bytes, and a header there is still found, while
    // one more byte puts it at 65536, out of reach. Audio and stream end packets stop the walk. A
    // size below 3 cannot cover the key and its own byte.
    const Case cases[] = {
        {"other packets first",
         sv8_file(sv8_packet("RG", std::string(9, '\0')) + sv8_packet("EI", "\x01\x02") + SH),
         1000},
        {"two-byte size", sv8_file(sv8_packet("XX", std::string(200, '\0')) + SH), 1000},
        {"size with a padded byte",
         sv8_file("SH" + sv8_number(4 + 11, 2) + sv8_header(44100, 0, 0)), 1000},
        {"audio first", sv8_file(sv8_packet("AP", "\x01") + SH), 0},
        {"stream end first", sv8_file(sv8_packet("SE", "") + SH), 0},
        {"fifteen packets first", sv8_file(packets(15) + SH), 1000},
        {"sixteen packets first", sv8_file(packets(16) + SH), 0},
        {"header at the end of the search",
         sv8_file(sv8_packet("XX", std::string(65530, '\0')) + SH), 1000},
        {"header past the search", sv8_file(sv8_packet("XX", std::string(65531, '\0')) + SH), 0},
        {"size 0", sv8_file("SH" + std::string(1, '\0') + sv8_header(44100, 0, 0)), 0},
        {"size 1", sv8_file("SH\x01" + sv8_header(44100, 0, 0)), 0},
        {"size 2", sv8_file("SH\x02" + sv8_header(44100, 0, 0)), 0},
        {"size past the end", sv8_file("SH" + sv8_number(1 << 20) + sv8_header(44100, 0, 0)), 0},
        {"skipped packet past the end", sv8_file("RG" + sv8_number(1 << 20) + SH), 0},
        {"ten-byte size", sv8_file("SH" + sv8_number(14, 10) + sv8_header(44100, 0, 0)), 0},
        {"the tag right after the marker", sv8_file(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(c.file + TAG, "mpc"), 1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.ms);
        EXPECT_STREQ(tags.GetTitle(), "T");
    }
}

TEST_F(MusepackSv8Test, WalkMeetsTheEndOfTheStream) {
    // A packet that spans into the ID3v1 tag and ends `short_by` bytes before
    // the end of the stream; the last byte, the genre 255, starts a number
    // that never ends.
    const std::string filler(10, '\0');
    for (size_t short_by : {0, 1, 2, 3}) {
        SCOPED_TRACE(short_by);
        // Key, two size bytes, filler and the 128-byte ID3v1 tag make 142 bytes, so `short_by` is
        // what remains after the packet. With 0 nothing is left, with 1 half a key, with 2 a key
        // without a size, and with 3 a key and the 0xFF that asks for another size byte. Asking
        // for two size bytes keeps the sum right.
        size_t packet_size = 2 + 2 + filler.size() + 128 - short_by;
        std::string file = sv8_file("RG" + sv8_number(packet_size, 2) + filler) + id3v1_tag("I");
        ASSERT_EQ(read(file, "mpc"), 1);
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 0u);
        EXPECT_STREQ(tags.GetTitle(), "I");
    }
}

TEST_F(MusepackSv8Test, DurationComesWithAnId3v1Tag) {
    // The duration does not depend on the kind of tag: here an ID3v1 tag stands where the other
    // tests put an APE tag.
    ASSERT_EQ(read(sv8_file(SH) + id3v1_tag("From ID3"), "mpc"), 1);
    EXPECT_STREQ(tags.GetTitle(), "From ID3");
    EXPECT_EQ(tags.GetDurationInMilliseconds(), 1000u);
}

TEST_F(MusepackSv8Test, ReadsAFileMadeByMpcenc) {
    std::string mpcenc = FindOnPath("mpcenc");
    // The encoder is an outside program, so its absence skips the test instead of failing it.
    if (mpcenc.empty()) GTEST_SKIP() << "mpcenc is not installed";
    std::string wav = tmp / "in.wav";
    std::string mpc = tmp / "out.mpc";
    ASSERT_TRUE(encode_sine({"-ar", "44100", "-ac", "2", wav}));
    ChildProcess encoder;
    ASSERT_TRUE(encoder.Start({mpcenc, "--silent", "--artist", "A", "--title", "T", wav, mpc},
                              CleanEnvironmentWith({})));
    std::optional<int> code = encoder.WaitForExit();
    // WaitForExit may give no exit code, so its presence is checked before its value.
    ASSERT_TRUE(code && *code == 0);

    CascadeFileStream file;
    ASSERT_TRUE(file.Open(mpc.c_str()));
    // The cast gives both entries the type const char*, without which the list's type could not be
    // deduced. The null entry picks the call without an extension, where the content has to tell
    // the format. Both rounds use the same open stream.
    for (const char* extension : {"mpc", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(extension ? extension : "no extension");
        ASSERT_EQ(extension ? tags.SetInputStream(&file, extension) : tags.SetInputStream(&file),
                  1);
        EXPECT_STREQ(tags.GetTitle(), "T");
        EXPECT_STREQ(tags.GetArtist(), "A");
        // Within one frame of 1152 samples.
        EXPECT_NEAR(static_cast<double>(tags.GetDurationInMilliseconds()), 1000.0,
                    1152 * 1000.0 / 44100);
    }
}

}  // namespace
