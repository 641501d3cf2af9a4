// Durations of Musepack and WavPack files, from the first header of the
// stream (Musepack stream version 8 in mpc_sv8.cpp).

#include <cstddef>
#include <cstring>

#include "tags/tag_processor.h"

namespace {

// Musepack: samples per frame, and the rates that bits 16-17 of the stream
// version 7 flags word choose.
constexpr uint64_t MPC_FRAME_SAMPLES = 1152;
// Indexed by a two-bit value, so no index can fall outside the four entries.
constexpr unsigned long MPC_SAMPLE_RATES[4] = {44100, 48000, 37800, 32000};
constexpr unsigned long MPC_OLD_SAMPLE_RATE = 44100;
constexpr size_t MPC_GAIN_SIZE = 8;

// The first block header of a WavPack file, laid out as stored.
struct WavPackHeader {
    char ck_id[4];
    uint32_t ck_size;
    uint16_t version;
    unsigned char track_no;
    unsigned char index_no;
    uint32_t total_samples;
    uint32_t block_index;
    uint32_t block_samples;
    uint32_t flags;
    uint32_t crc;
};
// WavPackGetDuration copies the stored bytes straight over the struct, so padding or a moved field
// would make it read the wrong numbers.
static_assert(sizeof(WavPackHeader) == 32 && offsetof(WavPackHeader, total_samples) == 12 &&
                  offsetof(WavPackHeader, flags) == 24,
              "the header must keep the stored layout");
// Steps over ck_id, converts ck_size and version, steps over the two single-byte fields, then
// converts the last five words: 4 + 4 + 2 + 2 + 20 = 32 bytes.
constexpr const char* WAVPACK_HEADER_FORMAT = "4LS2LLLLL";
constexpr unsigned WAVPACK_RATE_SHIFT = 23;
constexpr uint32_t WAVPACK_RATE_MASK = 15;
constexpr uint32_t WAVPACK_UNKNOWN_RATE = 15;
constexpr uint32_t WAVPACK_NO_TOTAL = 0xFFFFFFFF;

// Stream versions 0x402 to 0x410: 0x410 is what current encoders write.
constexpr unsigned char WAVPACK_VERSION_HIGH = 4;
constexpr unsigned char WAVPACK_VERSION_LOW_MIN = 0x02, WAVPACK_VERSION_LOW_MAX = 0x10;

// True for the block header of a WavPack stream we know, with an even block
// size below 16 MiB.
bool is_wavpack_header(const unsigned char* header) {
    // Tests the bytes in file order, before any conversion: version 0x410 is stored as 0x10, 0x04,
    // so its high byte is header[9].
    return TagProcessor::MatchTag(header, "wvpk", 4) && header[4] % 2 == 0 &&
           static_cast<signed char>(header[6]) < 16 && header[7] == 0 &&
           header[9] == WAVPACK_VERSION_HIGH && header[8] >= WAVPACK_VERSION_LOW_MIN &&
           header[8] <= WAVPACK_VERSION_LOW_MAX;
}

}  // namespace

const unsigned long TagProcessor::wavpack_sample_rates[15] = {6000,  8000,  9600,  11025, 12000,
                                                              16000, 22050, 24000, 32000, 44100,
                                                              48000, 64000, 88200, 96000, 192000};

// Works in place: L converts 4 bytes, S converts 2, and a digit skips that many. The format must
// not cover more bytes than the record has, since no length is passed.
void TagProcessor::little_endian_to_native(void* record, const char* format) {
    unsigned char* field = static_cast<unsigned char*>(record);
    for (; *format; ++format) {
        if (*format == 'L') {
            uint32_t value = static_cast<uint32_t>(ReadLE32(field));
            memcpy(field, &value, sizeof(value));
            field += sizeof(value);
        } else if (*format == 'S') {
            uint16_t value = static_cast<uint16_t>(ReadLE16(field));
            memcpy(field, &value, sizeof(value));
            field += sizeof(value);
        } else if (*format >= '0' && *format <= '9') {
            field += *format - '0';
        }
    }
}

unsigned long TagProcessor::MPCGetDuration() {
    unsigned char header[4];
    if (!SeekTo(0) || !ReadExact(header, sizeof(header))) return 0;
    if (MatchTag(header, "MPCK", 4)) return mpc_sv8_duration();
    if (!MatchTag(header, "MP+", 3)) return 0;
    // Only the low four bits count: a byte of 0x17 is version 7.
    unsigned version = header[3] & 0x0F;

    unsigned char word[4];
    uint64_t frames = 0;
    uint64_t last_frame_samples = 0;
    unsigned long rate = MPC_OLD_SAMPLE_RATE;
    // The reads run on from byte 4: frame count and flags, 8 skipped bytes, then the word at byte
    // 20.
    if (version >= 7) {
        unsigned char fields[8];
        if (!ReadExact(fields, sizeof(fields)) || !Skip(MPC_GAIN_SIZE) ||
            !ReadExact(word, sizeof(word)))
            return 0;
        frames = ReadLE32(fields);
        rate = MPC_SAMPLE_RATES[(ReadLE32(fields + 4) >> 16) & 3];
        // Bits 20 to 30 hold the samples used in the last frame.
        last_frame_samples = (ReadLE32(word) >> 20) & 0x7FF;
    } else {
        if (!ReadExact(word, sizeof(word))) return 0;
        frames = version < 5 ? ReadLE32(word) >> 16 : ReadLE32(word);
        // The test for zero keeps an empty count at 0 for the check below instead of wrapping.
        if (version < 6 && frames > 0) --frames;
    }
    if (frames == 0) return 0;
    // With 1000 frames, 576 samples in the last and a rate of 44100: 999 * 1152 + 576 = 1151424
    // samples, or 26109 ms.
    return static_cast<unsigned long>(((frames - 1) * MPC_FRAME_SAMPLES + last_frame_samples) *
                                      1000 / rate);
}

unsigned long TagProcessor::WavPackGetDuration() {
    unsigned char bytes[sizeof(WavPackHeader)];
    if (!SeekTo(0) || !ReadExact(bytes, sizeof(bytes)) || !is_wavpack_header(bytes)) return 0;
    WavPackHeader header;
    memcpy(&header, bytes, sizeof(header));
    little_endian_to_native(&header, WAVPACK_HEADER_FORMAT);

    // Without samples in the first block or a known total, the duration is reported as 0.
    if (header.block_samples == 0 || header.total_samples == WAVPACK_NO_TOTAL) return 0;
    uint32_t rate_index = (header.flags >> WAVPACK_RATE_SHIFT) & WAVPACK_RATE_MASK;
    // Index 15 would read past the 15 entries of the rate table.
    if (rate_index == WAVPACK_UNKNOWN_RATE) return 0;
    // Widened first, because a 32-bit product would overflow above 4294967 samples, about 97
    // seconds at 44100.
    return static_cast<unsigned long>(static_cast<uint64_t>(header.total_samples) * 1000 /
                                      wavpack_sample_rates[rate_index]);
}
