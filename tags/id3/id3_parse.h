#pragma once
// The built-in ID3 reader: the text frames of an ID3v2 tag at the start of an
// MP3 file and, when those give too little, the ID3v1 tag at its end. Sizes
// read from the file are never trusted: nothing is read or allocated beyond
// what the file holds.

#include <cstdio>

#include "library/song.h"
#include "platform/core/cascade_stream.h"
#include "platform/image/cascade_pixels.h"

class LiravaID3 {
  public:
    // The file-type table's reader: fills fields of `info` from the file's
    // tags; non-zero when tags were found. Sets a missing genre to "Unknown".
    // 0 with a printed message when the file cannot be opened.
    static int find_id3(char* path, _obj_info* info);
    // find_id3 on an open stream; `path` names it in messages.
    static int read_tags(CascadeStream* stream, const char* path, _obj_info* info);
    // 0 when "ID3" starts within 10 bytes of the stream's position (the stream
    // is then positioned after "ID3" and the major-version byte, whose value
    // goes to `*major_version` when given); -1 otherwise.
    static int header(CascadeStream* stream, int* major_version = nullptr);
    // header() on a file: the same, the file positioned the same way.
    static int header(FILE* file);
    // Walks a frames buffer of `size` bytes (only its first ID3V2_MAX_TAG_SIZE
    // bytes) of a tag of `major_version` (2: three-letter frames; frame sizes
    // syncsafe from 4 on); returns the number of text frames used. Texts of
    // every encoding are stored as UTF-8; compressed and encrypted frames are
    // skipped. Never reads past `size`: a damaged frame ends the walk, keeping
    // what came before it.
    static int parse_v2_tag(const unsigned char* frames, _obj_info* info, unsigned long size,
                            int major_version = 3);
    // Fills empty fields from an ID3v1 block of ID3V1_TAG_SIZE bytes; the
    // caller has checked that it begins with "TAG".
    static void parse_v1_tag(const unsigned char* tag, _obj_info* info);
    // Reads the frames of the ID3v2 tag whose "ID3" and major version
    // `stream` has just passed, cut to what the stream holds and to
    // ID3V2_MAX_TAG_SIZE, and readies them for parse_v2_tag (see
    // prepare_v2_frames); a malloc'd buffer (the caller frees it) of *got
    // bytes, or null (*got 0) when there are none, the tag is a compressed
    // ID3v2.2 one, or memory runs out.
    static unsigned char* read_v2_frames(CascadeStream* stream, const char* path,
                                         unsigned long* got);
    // Readies the `size` bytes after a tag header of `major_version` and
    // `flags`, in place, for the frame walk: undoes a v2.2/v2.3 tag's
    // unsynchronisation, drops an extended header, and marks each frame of an
    // unsynchronised v2.4 tag as unsynchronised. Returns the frames' size, 0
    // when an extended header runs past the tag.
    static unsigned long prepare_v2_frames(unsigned char* tag, unsigned long size,
                                           int major_version, unsigned char flags);

    // Decodes the first APIC (ID3v2.2: PIC) picture of the ID3v2 tag of the
    // song's file (at its start, or the ID3 chunk of a WAV or AIFF file) into
    // `picture` (already created at the cover-art size): a
    // JPEG through LiravaCoverArt::load_jpg, a PNG at its own size through
    // CascadePixels::CreateFromPng; non-zero when it loaded. 0 when the file
    // cannot be opened or has no tag or picture.
    static int get_id3_artwork(const _obj_info* info, CascadePixels* picture);
    // The picture search over a frames buffer of `size` bytes: the frames are
    // walked as by parse_v2_tag and the first APIC (PIC) frame's picture
    // decoded; never reads past `size`. 0 when there is no such frame, its
    // texts do not end inside it, or its picture does not load.
    static int get_apic_tag(const unsigned char* frames, const _obj_info* info, unsigned long size,
                            CascadePixels* picture, int major_version = 3);
};
