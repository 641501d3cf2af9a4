#pragma once
// The built-in ID3 reader: the text frames of an ID3v2 tag at the start of an
// MP3 file and, when those give too little, the ID3v1 tag at its end. Sizes
// read from the file are never trusted: nothing is read or allocated beyond
// what the file holds.

#include <cstdio>

#include "library/song.h"
#include "platform/cascade_stream.h"

class LiravaID3 {
  public:
    // The file-type table's reader: fills fields of `info` from the file's
    // tags; non-zero when tags were found. Sets a missing genre to "Unknown".
    // 0 with a printed message when the file cannot be opened.
    static int find_id3(char* path, _obj_info* info);
    // find_id3 on an open stream; `path` names it in messages.
    static int read_tags(CascadeStream* stream, const char* path, _obj_info* info);
    // 0 when "ID3" starts within 10 bytes of the stream's position (the stream
    // is then positioned after "ID3" and the major-version byte); -1 otherwise.
    static int header(CascadeStream* stream);
    // header() on a file: the same, the file positioned the same way.
    static int header(FILE* file);
    // Walks a frames buffer of `size` bytes (only its first ID3V2_MAX_TAG_SIZE
    // bytes); returns the number of text frames used. Never reads past `size`:
    // a damaged frame ends the walk, keeping what came before it.
    static int parse_v2_tag(const unsigned char* frames, _obj_info* info, unsigned long size);
    // Fills empty fields from an ID3v1 block of ID3V1_TAG_SIZE bytes; the
    // caller has checked that it begins with "TAG".
    static void parse_v1_tag(const unsigned char* tag, _obj_info* info);
};
