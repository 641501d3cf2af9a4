#pragma once
// The tags a RIFF/WAVE file keeps in its chunks: an "id3 " (or "ID3 ") chunk
// holding an ID3v2 tag, as mutagen and many taggers write it, and the
// LIST chunk of type INFO, as ffmpeg and Windows write it.

#include <cstdint>
#include <string>

#include "library/song.h"
#include "platform/core/cascade_stream.h"

// The LIST/INFO texts, in UTF-8; empty when absent.
struct RiffInfoTexts {
    std::string title;   // INAM
    std::string artist;  // IART
    std::string album;   // IPRD
    std::string year;    // ICRD, cut to its first four characters when they are digits
    std::string genre;   // IGNR
    uint32_t track = 0;  // ITRK, else IPRT; 0 when neither gives a number
};

struct RiffTags {
    RiffInfoTexts info;
    bool has_info = false;    // a LIST/INFO chunk gave a text or a track
    uint64_t id3_offset = 0;  // body of the first ID3 chunk
    uint64_t id3_size = 0;    // 0 when there is none
};

// Walks the chunks of the RIFF/WAVE file in `stream` (bounded: see
// riff/chunk_walk.h; an INFO list is read up to RIFF_INFO_MAX_BYTES). False, with
// `tags` untouched, when the stream does not start a RIFF/WAVE file.
bool read_riff_tags(CascadeStream* stream, RiffTags* tags);

// Reads the chunk tags of the RIFF/WAVE file in `stream` into `song`: the
// INFO texts replace the fields they give, then the ID3 chunk's frames
// replace theirs (the ID3 tag is the richer one). The duration is kept.
// 1 when either gave a field, else 0 (`path` names the file in messages).
int read_wav_chunk_tags(CascadeStream* stream, const char* path, _obj_info* song);
