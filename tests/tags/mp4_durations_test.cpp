// MP4 durations as the file states them: the sound track's mdhd (version 0
// and 1), else mvhd, else the sample tables; a video track's header is not
// the sound's.

#include <gtest/gtest.h>

#include <string>

#include "tags/tag_processor.h"
#include "tests/tags/mp4_fixtures.h"
#include "tests/tags/tag_fixtures.h"

namespace {

using namespace mp4_fixture;

std::string be64(uint64_t value) {
    // The high half comes first. 9600000000, the duration of the version 1 case below, splits into
    // 2 and 1010065408.
    return be32(static_cast<uint32_t>(value >> 32)) + be32(static_cast<uint32_t>(value));
}

// mdhd or mvhd of version 0 (32-bit duration) with `tail` after the fields.
std::string header_v0(const std::string& type, uint32_t timescale, uint32_t duration,
                      const std::string& tail) {
    // Five fields of four bytes: version and flags, creation time, modification time, timescale,
    // duration. mdhd and mvhd share this start and differ only in the tail.
    return atom(type, be32(0) + be32(0) + be32(0) + be32(timescale) + be32(duration) + tail);
}

std::string header_v1(const std::string& type, uint32_t timescale, uint64_t duration,
                      const std::string& tail) {
    // The top byte of the first word is the version, 1. The two times and the duration take eight
    // bytes here, so the fields before the tail fill 32 bytes and not 20.
    return atom(type,
                be32(0x01000000) + be64(0) + be64(0) + be32(timescale) + be64(duration) + tail);
}

std::string mdhd_v0(uint32_t timescale, uint32_t duration) {
    return header_v0("mdhd", timescale, duration, be32(0));
}

std::string mvhd_v0(uint32_t timescale, uint32_t duration) {
    // The 80 bytes bring the contents to the 100 that a version 0 mvhd has.
    return header_v0("mvhd", timescale, duration, std::string(80, '\0'));
}

// A track of `handler` with `mdhd_atom` and a sound minf whose tables say 10 s
// at 44100 Hz (the sizes table one size for all when `uniform`).
std::string track(const std::string& handler, const std::string& mdhd_atom, bool uniform = false) {
    // The handler is the only thing that tells a sound track from a video track here, since both
    // get the same sound minf.
    std::string hdlr = atom("hdlr", be32(0) + be32(0) + handler + std::string(12, '\0') + '\0');
    std::string sizes = uniform ? stsz_uniform(431) : stsz_table(431);
    // mdhd stands before hdlr, so a reader meets the duration before it knows whether the track is
    // sound.
    return atom("trak", atom("tkhd", std::string(84, '\0')) +
                            atom("mdia", mdhd_atom + hdlr +
                                             sound_minf(sound_stbl(44100, ten_seconds(), sizes))));
}

unsigned long duration_of(const std::string& bytes) {
    BytesStream stream(bytes);
    TagProcessor tags;
    // Untagged: SetInputStream gives 0, the duration stays known.
    tags.SetInputStream(stream.get(), "m4a");
    return tags.GetStreamDurationInMilliseconds();
}

TEST(Mp4Durations, FromTheHeadersBeforeTheTables) {
    // 24 bytes is the full length of a version 0 mdhd, but its timescale and duration are zero. It
    // must count as stating nothing, and its timescale must not be divided by.
    const std::string no_header = atom("mdhd", std::string(24, '\0'));
    struct Case {
        const char* name;
        std::string moov;
        unsigned long duration_ms;
    };
    // The tables always say 10000 ms, so most headers state something else to show which source
    // was used. 442024 units at 44100 Hz are 10023.2 ms, cut to 10023. The video header would give
    // 99000 ms, while the sound's 240000 units at 48000 Hz give 5000. The movie header's 1800
    // units at 600 give 3000. A duration of 0xFFFFFFFF means unknown; read as a number it would be
    // over 97000 seconds.
    const Case cases[] = {
        {"mdhd version 0", mvhd() + track("soun", mdhd_v0(44100, 441000 + 1024)), 10023},
        {"mdhd version 1, beyond 32 bits of units",
         mvhd() + track("soun", header_v1("mdhd", 96000, 96000ull * 100000, be32(0))), 100000000},
        {"a rate beyond 16 bits", mvhd() + track("soun", mdhd_v0(96000, 96000 * 3)), 3000},
        {"one size for every sample", mvhd() + track("soun", mdhd_v0(44100, 441000), true), 10000},
        {"the video track's header is not the sound's",
         mvhd() + track("vide", mdhd_v0(1000, 99000)) + track("soun", mdhd_v0(48000, 240000)),
         5000},
        {"the movie header without a media header",
         mvhd_v0(600, 1800) + track("soun", no_header, true), 3000},
        {"a movie header of version 1",
         header_v1("mvhd", 1000, 4500, std::string(80, '\0')) + track("soun", no_header, true),
         4500},
        {"an unknown duration falls to the tables",
         mvhd() + track("soun", mdhd_v0(44100, 0xFFFFFFFF)), 10000},
        {"a media header too short falls to the tables",
         mvhd() + track("soun", atom("mdhd", std::string(8, '\0'))), 10000},
        {"no header: the tables over the entry's rate", mvhd() + track("soun", no_header), 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(duration_of(m4a_file(c.moov)), c.duration_ms);
    }
}

TEST(Mp4Durations, TheMovieAfterTheAudioAndTheAudiobookBrand) {
    const std::string moov = atom("moov", mvhd() + track("soun", mdhd_v0(44100, 441000)));
    const std::string audio = atom("mdat", std::string(4096, '\x55'));
    // With the audio first, the reader has to step over the whole mdat to reach moov.
    EXPECT_EQ(duration_of(ftyp() + audio + moov), 10000u);
    EXPECT_EQ(duration_of(ftyp("M4B ") + moov + audio), 10000u);

    const std::string tagged = atom("moov", mvhd() + track("soun", mdhd_v0(44100, 441000)) +
                                                udta(item(copyright("nam"), "Book")));
    // The tagged audiobook is read with moov on either side of the audio, and both orders must
    // give the same title and duration.
    for (const std::string& bytes :
         {ftyp("M4B ") + tagged + audio, ftyp("M4B ") + audio + tagged}) {
        BytesStream audiobook(bytes);
        TagProcessor tags;
        // A tag is present this time, so the result is 1 and the duration is read with
        // GetDurationInMilliseconds, not with the stream call that duration_of uses.
        ASSERT_EQ(tags.SetInputStream(audiobook.get(), "m4b"), 1);
        EXPECT_STREQ(tags.GetTitle(), "Book");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), 10000u);
    }
}

}  // namespace
