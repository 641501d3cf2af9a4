#pragma once
// The alternative ID3 reader, on id3lib: the library parses ID3v1 and every
// ID3v2 version with their text encodings; seven text frames and the
// picture's MIME type are copied into the song record.

#include <id3/tag.h>

#include "library/song.h"

// Size of the buffer that get_field fills, its NUL included.
constexpr size_t ID3LIB_TEXT_BUFFER_SIZE = 4096;

class LiravaID3lib {
  public:
    // The file-type table's reader; always 1, also for a file that cannot be
    // opened or parsed. Texts are stored as UTF-8; the year is that of TYER
    // or else TDRC. A file whose ID3v2 tag is v2.4 or later, which id3lib
    // cannot read, is read by the built-in reader (LiravaID3::read_tags). Replaces title, album,
    // artist and genre (pooled) only when their frame exists; the track number (low 16 bits of
    // `track`, the play count kept) becomes 0, the duration 0 and the year "0000" when their frame
    // is missing. Sets SONG_ART_ID3 when the picture frame names a JPEG type.
    static int find_id3(char* path, _obj_info* info);

    // Copies the text of frame `id` of `tag`, as UTF-8, into
    // `buffer` (ID3LIB_TEXT_BUFFER_SIZE bytes), cut to fit at a character boundary and always ended
    // with a NUL. 1 when the frame and its text field exist, else 0 (`buffer`
    // empty).
    static int get_field(ID3_Tag* tag, ID3_FrameID id, char* buffer);
};
