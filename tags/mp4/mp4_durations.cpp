// MP4 durations as the file states them: the media header (mdhd) of the
// first sound track, else the movie header (mvhd), each a duration in units
// of its own timescale.

#include "tags/byte_order.h"
#include "tags/mp4/mp4_atoms.h"
#include "tags/tag_processor.h"

namespace {

constexpr uint32_t HANDLER_SOUND = qt_fourcc("soun");
// Version and flags, then version 0: creation and modification times (4
// each), timescale (4), duration (4); version 1: the times and the duration
// in 8 bytes each.
constexpr uint32_t HEADER_V0_BYTES = 20;
constexpr uint32_t HEADER_V1_BYTES = 32;
constexpr size_t V0_TIMESCALE_AT = 12, V0_DURATION_AT = 16;
constexpr size_t V1_TIMESCALE_AT = 20, V1_DURATION_AT = 24;
// A duration of all ones means "not known".
constexpr uint32_t UNKNOWN_DURATION_32 = 0xFFFFFFFF;
constexpr uint64_t UNKNOWN_DURATION_64 = ~0ull;
// hdlr: version and flags, pre-defined, then the handler type.
constexpr uint32_t HDLR_TYPE_AT = 8;
constexpr uint32_t HDLR_MIN_BYTES = 12;

}  // namespace

uint64_t qt_timed_ms(const qt_timed& timed) {
    if (timed.timescale == 0) return 0;
    return timed.duration / timed.timescale * 1000 +
           timed.duration % timed.timescale * 1000 / timed.timescale;
}

void TagProcessor::read_media_header(uint32_t chunk_len, qt_timed* timed) {
    uint32_t body = chunk_len - QT_HEADER_SIZE;
    unsigned char header[HEADER_V1_BYTES];
    if (body < HEADER_V0_BYTES || !ReadExact(header, HEADER_V0_BYTES)) return;
    qt_timed found{};
    if (header[0] == 1) {
        if (body < HEADER_V1_BYTES ||
            !ReadExact(header + HEADER_V0_BYTES, HEADER_V1_BYTES - HEADER_V0_BYTES))
            return;
        found.timescale = read_be32(header + V1_TIMESCALE_AT);
        found.duration = read_be64(header + V1_DURATION_AT);
        if (found.duration == UNKNOWN_DURATION_64) return;
    } else {
        found.timescale = read_be32(header + V0_TIMESCALE_AT);
        uint32_t duration = read_be32(header + V0_DURATION_AT);
        if (duration == UNKNOWN_DURATION_32) return;
        found.duration = duration;
    }
    if (found.timescale == 0) return;
    *timed = found;
}

void TagProcessor::read_chunk_hdlr(qtmovie_t* qt, uint32_t chunk_len) {
    unsigned char header[HDLR_MIN_BYTES];
    if (chunk_len - QT_HEADER_SIZE < HDLR_MIN_BYTES || !ReadExact(header, sizeof(header))) return;
    qt->track_handler = read_be32(header + HDLR_TYPE_AT);
}

void TagProcessor::walk_qt_track(qtmovie_t* qt, uint32_t body) {
    qt->track = qt_timed{};
    qt->track_handler = 0;
    walk_qt_container(qt, qt_fourcc("trak"), body);
    if (qt->track_handler == HANDLER_SOUND && qt->track.timescale != 0 && qt->sound.timescale == 0)
        qt->sound = qt->track;
}
