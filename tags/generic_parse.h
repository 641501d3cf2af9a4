#pragma once
// The tag reader of every file type without one of its own: the tag processor
// recognises the format and decodes the tag; WAV durations and the chunk tags
// of WAV and AIFF files are read here, beside it.

#include "library/song.h"
#include "platform/core/cascade_stream.h"

class LiravaTAG {
  public:
    // The file-type table's reader. Fills artist, album, title, genre and year
    // (pooled; an absent value becomes the pooled empty text), the track
    // number (the play count in the high 16 bits is kept), the duration and
    // SONG_ART_TAG from the file's tag. 1 when a tag was recognised and read;
    // 0 otherwise, also for a path without a dot or a file that cannot be
    // opened (the record is then untouched). A file whose extension begins
    // with "wav" and whose tag gives no duration gets the WAV duration, even
    // when the result is 0.
    static int find_tag(char* path, _obj_info* song);
    // find_tag on an open stream (`path` names it in messages; `extension` is
    // the text after the file's last dot). Besides the tag processor's
    // formats: a file whose tag gives nothing keeps the duration its format
    // gives (FLAC, M4A), and a FLAC file takes the texts of an ID3v2 tag in
    // front of it; a WAV file the
    // texts of its LIST/INFO and ID3 chunks, an AIFF file (extension "aif",
    // "aiff" or "aifc", any case) those of its ID3 chunk and the duration of
    // its COMM chunk.
    static int read_stream(CascadeStream* stream, const char* path, const char* extension,
                           _obj_info* song);

    // The duration in milliseconds of the RIFF/WAVE data in `stream`, or 0
    // when it cannot be worked out (not RIFF/WAVE, a damaged or missing format
    // chunk, a data chunk before the format). Seeks freely; never reads past
    // the format chunk's 512-byte limit.
    static unsigned long get_duration_wav(CascadeStream* stream);
};
