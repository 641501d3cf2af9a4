// Native FLAC: the duration from STREAMINFO, which must be the first block,
// and the VORBIS_COMMENT block found among the blocks that follow it.

#include "tags/byte_order.h"
#include "tags/tag_processor.h"

namespace {

constexpr unsigned char FLAC_STREAMINFO_NOT_LAST = 0;
constexpr unsigned long FLAC_STREAMINFO_SIZE = 34;
// Header bytes of the VORBIS_COMMENT block, and that block as the last one.
constexpr unsigned char FLAC_COMMENT_BLOCK = 4;
constexpr unsigned char FLAC_COMMENT_BLOCK_LAST = 0x84;
// A header byte from this value on ends the walk.
constexpr unsigned char FLAC_LAST_BLOCK_FROM = 0x7F;

// Milliseconds of the stream a STREAMINFO body describes, in 32 bits; 0 when
// its sample rate is 0.
uint32_t flac_duration_ms(const unsigned char* streaminfo) {
    uint32_t sample_rate = (static_cast<uint32_t>(streaminfo[10]) << 12) |
                           (static_cast<uint32_t>(streaminfo[11]) << 4) | (streaminfo[12] >> 4);
    uint64_t total_samples =
        (static_cast<uint64_t>(streaminfo[13] & 0x0F) << 32) | read_be32(streaminfo + 14);
    if (sample_rate == 0) return 0;
    // 36 bits of samples times 1000 stay well inside 64 bits.
    return static_cast<uint32_t>(total_samples * 1000 / sample_rate);
}

}  // namespace

int TagProcessor::CheckForFLACTags() {
    unsigned char marker[4];
    if (!SeekTo(0) || !ReadExact(marker, sizeof(marker)) || !MatchTag(marker, "fLaC", 4)) return 0;

    unsigned char header[4];
    unsigned char streaminfo[FLAC_STREAMINFO_SIZE];
    if (!ReadExact(header, sizeof(header)) || header[0] != FLAC_STREAMINFO_NOT_LAST) return 0;
    if (ReadBE24(header + 1) != FLAC_STREAMINFO_SIZE || !ReadExact(streaminfo, sizeof(streaminfo)))
        return 0;
    uint32_t duration_ms = flac_duration_ms(streaminfo);

    if (!find_flac_comment_block()) return 0;
    d_comment_offset = Position();
    d_has_vorbis = 1;
    d_valid = 1;
    d_duration_ms = duration_ms;
    return 1;
}

bool TagProcessor::find_flac_comment_block() {
    // Each step reads a header, so the walk ends at the stream's end at the
    // latest.
    for (;;) {
        unsigned char header[4];
        if (!ReadExact(header, sizeof(header))) return false;
        if (header[0] == FLAC_COMMENT_BLOCK || header[0] == FLAC_COMMENT_BLOCK_LAST) return true;
        if (header[0] >= FLAC_LAST_BLOCK_FROM) return false;
        // A block that runs past the end leaves nothing to find after it.
        if (!Skip(ReadBE24(header + 1))) return false;
    }
}
