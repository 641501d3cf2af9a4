/*
 * Collects what an AIFF file says about itself in one pass over its chunks, then copies it into a
 * song record. read_aiff_chunks checks the container header and lets walk_chunks call a visitor
 * that picks out the chunks of interest; the ID3 chunk is only located there. read_aiff_tags then
 * stores the plain texts first and parses the ID3 chunk second, so that the ID3 fields win.
 */
#include "tags/riff/aiff_tags.h"

#include <algorithm>
#include <cstring>

#include "platform/core/utf8_text.h"
#include "tags/byte_order.h"
#include "tags/id3/id3_chunk.h"
#include "tags/riff/chunk_walk.h"
#include "tags/tag_text.h"

namespace {

// The "FORM" id, a 32-bit size and the form type, 4 bytes each. The size is not used; the stream's
// length bounds the walk.
constexpr uint64_t FORM_HEADER_BYTES = 12;
// COMM: channels (2), sample frames (4), sample size (2), rate (10); AIFF-C
// adds its compression type after these.
constexpr uint64_t COMM_MIN_BYTES = 18;
constexpr size_t COMM_FRAMES_AT = 2;
// The rate follows the channels, frames and sample size: 2 + 4 + 2 = 8.
constexpr size_t COMM_RATE_AT = 8;
constexpr int EXTENDED_BIAS = 16383;
constexpr int MANTISSA_BITS = 63;  // below the integer bit
constexpr unsigned EXTENDED_SIGN = 0x8000;

// The text of a NAME or AUTH chunk (see AiffChunks); empty when the stream
// falls short.
std::string chunk_text(CascadeStream* stream, const Chunk& chunk) {
    char text[AIFF_TEXT_MAX_BYTES];
    const size_t size = static_cast<size_t>(std::min(chunk.size, AIFF_TEXT_MAX_BYTES));
    if (!stream->Seek(chunk.body) || stream->Read(text, size) != size) return "";
    const size_t length = strnlen(text, size);  // some writers end the text with a zero
    return utf8_or_latin1(text, length);
}

// For example, 441000 frames at 44100 Hz give 441000 * 1000 / 44100 = 10000 ms. A rate of 0 means
// unusable and must be caught before the division.
uint32_t comm_duration_ms(const unsigned char* comm) {
    uint64_t frames = read_be32(comm + COMM_FRAMES_AT);
    uint64_t rate = aiff_sample_rate(comm + COMM_RATE_AT);
    if (rate == 0) return 0;
    // 32 bits of frames times 1000 stay well inside 64 bits.
    return static_cast<uint32_t>(frames * 1000 / rate);
}

}  // namespace

// The mantissa is a 64-bit integer scaled by the exponent, so shifting it right leaves the whole
// hertz and drops the fraction. For 44100 Hz the exponent field is 16398, the shift is 16383 + 63
// - 16398 = 48, and 0xAC44000000000000 >> 48 is 0xAC44, which is 44100.
uint64_t aiff_sample_rate(const unsigned char* extended) {
    unsigned sign_exponent = read_be16(extended);
    if (sign_exponent & EXTENDED_SIGN) return 0;
    int shift = EXTENDED_BIAS + MANTISSA_BITS - static_cast<int>(sign_exponent);
    // A negative shift means a value of 2^64 or more, and one above 63 a value below 1. Shifting a
    // 64-bit integer by such amounts would be undefined.
    if (shift < 0 || shift > MANTISSA_BITS) return 0;
    return read_be64(extended + 2) >> shift;
}

bool read_aiff_chunks(CascadeStream* stream, AiffChunks* chunks) {
    unsigned char header[FORM_HEADER_BYTES];
    if (!stream || !chunks || !stream->Seek(0) ||
        stream->Read(header, sizeof(header)) != sizeof(header) || memcmp(header, "FORM", 4) != 0 ||
        (memcmp(header + 8, "AIFF", 4) != 0 && memcmp(header + 8, "AIFC", 4) != 0))
        return false;
    AiffChunks found;
    bool have_comm = false;
    walk_chunks(stream, FORM_HEADER_BYTES, ChunkSizeOrder::BIG, [&](const Chunk& chunk) {
        if (chunk_is(chunk, "COMM") && !have_comm) {
            unsigned char comm[COMM_MIN_BYTES];
            if (chunk.size >= sizeof(comm) && stream->Seek(chunk.body) &&
                stream->Read(comm, sizeof(comm)) == sizeof(comm)) {
                found.duration_ms = comm_duration_ms(comm);
                // Set only after a complete read, so a COMM chunk that is too short does not keep
                // a later one from being used.
                have_comm = true;
            }
        } else if ((chunk_is(chunk, "ID3 ") || chunk_is(chunk, "id3 ")) && found.id3_size == 0) {
            found.id3_offset = chunk.body;
            found.id3_size = chunk.size;
        } else if (chunk_is(chunk, "NAME")) {
            found.name = chunk_text(stream, chunk);
        } else if (chunk_is(chunk, "AUTH")) {
            found.author = chunk_text(stream, chunk);
        }
        return true;
    });
    *chunks = found;
    return true;
}

int read_aiff_tags(CascadeStream* stream, const char* path, _obj_info* song) {
    AiffChunks chunks;
    if (!song || !read_aiff_chunks(stream, &chunks)) return 0;
    store_tag_text(chunks.name, &song->title);
    store_tag_text(chunks.author, &song->artist);
    int frames = 0;
    if (chunks.id3_size > 0)
        frames = read_id3v2_in_container(stream, chunks.id3_offset, chunks.id3_size, path, song);
    // Stored after the ID3 chunk is read, so the value from COMM stands, even when it is 0.
    song->duration = chunks.duration_ms;
    return frames > 0 || !chunks.name.empty() || !chunks.author.empty() ? 1 : 0;
}
