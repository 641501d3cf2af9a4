// Ogg Vorbis: the comment header is found where Vorbis encoders put it, at
// the start of the second page, after a first page that holds only the
// identification header.

#include "tags/tag_processor.h"

namespace {

constexpr uint64_t OGG_SEGMENT_COUNT_AT = 26;
// From the end of a page's capture pattern to its segment count.
constexpr uint64_t OGG_PATTERN_TO_SEGMENT_COUNT = 22;

}  // namespace

int TagProcessor::CheckForOggTags() {
    unsigned char pattern[4];
    if (!SeekTo(0) || !ReadExact(pattern, sizeof(pattern)) || !MatchTag(pattern, "OggS", 4))
        return 0;

    // The first page: one segment, the identification packet.
    unsigned char segments = 0;
    unsigned char packet_size = 0;
    if (!SeekTo(OGG_SEGMENT_COUNT_AT) || !ReadExact(&segments, 1) || segments != 1) return 0;
    if (!ReadExact(&packet_size, 1) || !Skip(packet_size)) return 0;

    // The second page starts with the comment header. Its comment body is
    // read as one run from there on, so it must not go on to a further page.
    if (!ReadExact(pattern, sizeof(pattern)) || !MatchTag(pattern, "OggS", 4)) return 0;
    if (!Skip(OGG_PATTERN_TO_SEGMENT_COUNT) || !ReadExact(&segments, 1) || !Skip(segments))
        return 0;
    unsigned char header[7];  // packet type, then "vorbis"
    if (!ReadExact(header, sizeof(header)) || !MatchTag(header + 1, "vorbis", 6)) return 0;

    d_comment_offset = Position();
    d_has_vorbis = 1;
    d_valid = 1;
    return 1;
}
