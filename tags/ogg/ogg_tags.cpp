// Ogg: the identification packet of the first logical stream tells the codec
// (Vorbis, Opus or FLAC) and its sample rate; its comment packet, reassembled
// from as many pages as it spans, is read as a Vorbis comment; the last
// page's granule position gives the duration.

#include <cstring>

#include "tags/byte_order.h"
#include "tags/ogg/ogg_packets.h"
#include "tags/tag_processor.h"

namespace {

// Enough of an identification packet for every field read from it.
constexpr size_t ID_PACKET_READ = 64;

// Vorbis: "\x01vorbis", version, channels, then the sample rate.
constexpr size_t VORBIS_RATE_AT = 12, VORBIS_ID_MIN = 16;
constexpr size_t VORBIS_COMMENT_MAGIC = 7;  // "\x03vorbis"
// Opus: "OpusHead", version, channels, pre-skip; the granule runs at 48 kHz.
constexpr size_t OPUS_PRE_SKIP_AT = 10, OPUS_ID_MIN = 19;
constexpr size_t OPUS_COMMENT_MAGIC = 8;  // "OpusTags"
constexpr uint32_t OPUS_RATE = 48000;
// FLAC in Ogg: "\x7FFLAC", version, header packet count, "fLaC", then the
// STREAMINFO block (its 4-byte header, the rate in its bytes 10 to 12). The
// other metadata blocks follow one a packet; VORBIS_COMMENT is type 4.
constexpr size_t FLAC_HEADERS_AT = 7, FLAC_STREAMINFO_AT = 13, FLAC_ID_MIN = 51;
constexpr size_t FLAC_BLOCK_HEADER = 4;
constexpr unsigned char FLAC_COMMENT_TYPE = 4;
// Header packets looked through for FLAC's comment block when the count is 0
// (unknown).
constexpr unsigned FLAC_HEADERS_MAX = 32;

struct OggCodec {
    uint32_t sample_rate = 0;
    uint64_t pre_skip = 0;
    size_t comment_magic = 0;  // bytes before the comment body
    const char* magic = nullptr;
    bool flac = false;
    unsigned flac_headers = 0;
};

// The codec of an identification packet's first `size` bytes; false for one
// we do not read.
bool identify(const unsigned char* id, size_t size, OggCodec* codec) {
    if (size >= VORBIS_ID_MIN && memcmp(id, "\x01vorbis", 7) == 0) {
        codec->sample_rate = read_le32(id + VORBIS_RATE_AT);
        codec->magic = "\x03vorbis";
        codec->comment_magic = VORBIS_COMMENT_MAGIC;
        return true;
    }
    if (size >= OPUS_ID_MIN && memcmp(id, "OpusHead", 8) == 0) {
        codec->sample_rate = OPUS_RATE;
        codec->pre_skip = TagProcessor::ReadLE16(id + OPUS_PRE_SKIP_AT);
        codec->magic = "OpusTags";
        codec->comment_magic = OPUS_COMMENT_MAGIC;
        return true;
    }
    if (size >= FLAC_ID_MIN &&
        memcmp(id,
               "\x7F"
               "FLAC",
               5) == 0 &&
        memcmp(id + 9, "fLaC", 4) == 0) {
        const unsigned char* info = id + FLAC_STREAMINFO_AT + FLAC_BLOCK_HEADER;
        codec->sample_rate = (static_cast<uint32_t>(info[10]) << 12) |
                             (static_cast<uint32_t>(info[11]) << 4) | (info[12] >> 4);
        codec->flac = true;
        codec->flac_headers = read_be16(id + FLAC_HEADERS_AT);
        codec->comment_magic = FLAC_BLOCK_HEADER;
        return true;
    }
    return false;
}

// Moves `walker` to the comment packet of `codec` and locates it in `runs`.
bool find_comment_packet(CascadeStream& file, OggPacketWalker& walker, const OggCodec& codec,
                         std::vector<OggRun>* runs) {
    if (!codec.flac) {
        unsigned char magic[8];
        return walker.next(runs) &&
               read_packet_start(file, *runs, magic, codec.comment_magic) == codec.comment_magic &&
               memcmp(magic, codec.magic, codec.comment_magic) == 0;
    }
    unsigned headers = codec.flac_headers && codec.flac_headers < FLAC_HEADERS_MAX
                           ? codec.flac_headers
                           : FLAC_HEADERS_MAX;
    for (unsigned i = 0; i < headers && walker.next(runs); ++i) {
        unsigned char type = 0;
        if (read_packet_start(file, *runs, &type, 1) == 1 && (type & 0x7F) == FLAC_COMMENT_TYPE)
            return true;
    }
    return false;
}

}  // namespace

int TagProcessor::CheckForOggTags() {
    d_ogg_comment.clear();
    if (!d_input) return 0;
    OggPacketWalker walker(*d_input);
    std::vector<OggRun> runs;
    if (!walker.next(&runs)) return 0;
    unsigned char id[ID_PACKET_READ];
    OggCodec codec;
    if (!identify(id, read_packet_start(*d_input, runs, id, sizeof(id)), &codec)) return 0;
    if (!find_comment_packet(*d_input, walker, codec, &runs)) return 0;

    uint64_t granule = 0;
    unsigned long duration_ms = 0;
    if (codec.sample_rate && ogg_last_granule(*d_input, walker.serial(), &granule) &&
        granule > codec.pre_skip) {
        // A granule beyond 2^53 is damage; the product would overflow.
        constexpr uint64_t GRANULE_MAX = 1ull << 53;
        if (granule < GRANULE_MAX)
            duration_ms =
                static_cast<unsigned long>((granule - codec.pre_skip) * 1000 / codec.sample_rate);
    }

    d_ogg_comment = std::move(runs);
    d_comment_offset = codec.comment_magic;
    d_duration_ms = duration_ms;
    d_has_vorbis = 1;
    d_valid = 1;
    return 1;
}
