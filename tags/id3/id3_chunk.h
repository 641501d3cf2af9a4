#pragma once
// An ID3v2 tag kept inside another container: the "ID3 " chunk of AIFF, the
// "id3 " chunk of RIFF/WAVE, or a tag written in front of a FLAC stream.

#include <cstdint>

#include "library/song.h"
#include "platform/core/cascade_stream.h"

// Reads the ID3v2 tag in the `size` bytes at `offset` of `stream` with the
// built-in ID3 reader, never past those bytes, into `info`: each text field
// and the track number the tag gives replace the record's, the others are
// kept. The duration is kept (the container knows it better than a TLEN
// frame); a picture in the tag sets the ID3 picture flag (the picture loader
// finds the tag again through find_id3v2_tag). Returns the number of text
// frames used: 0 when the bytes hold no tag (the record is then untouched).
int read_id3v2_in_container(CascadeStream* stream, uint64_t offset, uint64_t size, const char* path,
                            _obj_info* info);

// Where the ID3v2 tag of the file in `stream` may lie: the body of the first
// ID3 chunk of a RIFF/WAVE or AIFF file, else the whole stream (an MP3 or TTA
// file, or a FLAC file with a tag in front). False for a WAV or AIFF file
// without an ID3 chunk.
bool find_id3v2_tag(CascadeStream* stream, uint64_t* offset, uint64_t* size);
