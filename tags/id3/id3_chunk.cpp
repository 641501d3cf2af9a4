/*
 * Merges an ID3v2 tag held inside another file format into a song record, and finds where such a
 * tag may lie. The merge confines the ID3 reader to a window, parses into a blank record and
 * copies over only what the tag gave. The finder tries RIFF, then AIFF, then offers the whole
 * stream.
 */
#include "tags/id3/id3_chunk.h"

#include <cstdlib>

#include "tags/id3/id3_parse.h"
#include "tags/riff/aiff_tags.h"
#include "tags/riff/riff_tags.h"
#include "tags/stream_window.h"

namespace {

void take_text(const char* from, TextLink* to) {
    if (from && *from) *to = from;
}

}  // namespace

int read_id3v2_in_container(CascadeStream* stream, uint64_t offset, uint64_t size, const char* path,
                            _obj_info* info) {
    if (!stream || !info) return 0;
    StreamWindow window(stream, offset, size);
    int major_version = 0;
    // Must come first: it leaves the window just past the major version byte, where read_v2_frames
    // starts.
    if (LiravaID3::header(&window, &major_version) != 0) return 0;
    unsigned long got = 0;
    unsigned char* frames = LiravaID3::read_v2_frames(&window, path ? path : "", &got);
    if (!frames) return 0;
    // Read apart, so that what the tag lacks keeps what the container gave.
    _obj_info tag{};
    tag.path = info->path;
    int used = LiravaID3::parse_v2_tag(frames, &tag, got, major_version);
    free(frames);
    take_text(tag.title, &info->title);
    take_text(tag.artist, &info->artist);
    take_text(tag.album, &info->album);
    take_text(tag.genre, &info->genre);
    take_text(tag.year, &info->year);
    // Track 0 counts as absent; otherwise a tag's track 7 turns 0x00050003 into 0x00050007,
    // keeping play count 5.
    if (uint32_t track = tag.track & TRACK_NUMBER_MASK)
        info->track = (info->track & ~TRACK_NUMBER_MASK) | track;
    info->flags |= tag.flags & SONG_ART_ID3;
    return used;
}

bool find_id3v2_tag(CascadeStream* stream, uint64_t* offset, uint64_t* size) {
    RiffTags riff;
    if (read_riff_tags(stream, &riff)) {
        *offset = riff.id3_offset;
        *size = riff.id3_size;
        return riff.id3_size > 0;
    }
    AiffChunks aiff;
    if (read_aiff_chunks(stream, &aiff)) {
        *offset = aiff.id3_offset;
        *size = aiff.id3_size;
        return aiff.id3_size > 0;
    }
    *offset = 0;
    *size = stream->GetLength();
    // True without looking for a tag: the caller's header() call decides that.
    return true;
}
