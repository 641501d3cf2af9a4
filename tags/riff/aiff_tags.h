#pragma once
// AIFF and AIFF-C files: the big-endian "FORM" container, its COMM chunk for
// the duration and its "ID3 " chunk (either case) for the tags.

#include <cstdint>
#include <string>

#include "library/song.h"
#include "platform/core/cascade_stream.h"

// What the chunks of an AIFF file say.
struct AiffChunks {
    uint32_t duration_ms = 0;  // from COMM; 0 without a usable one
    // The NAME and AUTH text chunks (as ffmpeg writes its title and author),
    // UTF-8 (bytes that are no valid UTF-8 read as Latin-1), at most
    // AIFF_TEXT_MAX_BYTES of each; empty when absent.
    std::string name;
    std::string author;
    uint64_t id3_offset = 0;  // body of the first ID3 chunk
    uint64_t id3_size = 0;    // 0 when there is none
};

// What is read of a NAME or AUTH chunk.
constexpr uint64_t AIFF_TEXT_MAX_BYTES = 1024;

// The whole number of hertz of an 80-bit IEEE extended sample rate, as COMM
// holds it (big-endian: sign and 15-bit exponent, then a 64-bit mantissa with
// its integer bit); 0 for a negative rate, one below 1 Hz or one too large
// for 64 bits.
uint64_t aiff_sample_rate(const unsigned char* extended);

// Walks the chunks of the AIFF or AIFF-C file in `stream` (bounded: see
// riff/chunk_walk.h). False, with `chunks` untouched, when the stream does not
// start a FORM of type AIFF or AIFC.
bool read_aiff_chunks(CascadeStream* stream, AiffChunks* chunks);

// Reads the AIFF file in `stream` into `song`: the NAME and AUTH chunks give
// the title and artist, then the ID3 chunk's fields replace the record's (the
// richer tag wins); the duration comes from COMM. 1 when a chunk gave a
// field; 0 otherwise (an untagged AIFF file still gets its duration, and a
// stream that is no AIFF file leaves the record untouched).
int read_aiff_tags(CascadeStream* stream, const char* path, _obj_info* song);
