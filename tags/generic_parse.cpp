// The generic tag reader: the tag processor's results copied into a song
// record, and the duration of WAV files from their RIFF chunk list.

#include "tags/generic_parse.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/cascade_file.h"
#include "tags/id3/id3_chunk.h"
#include "tags/riff/aiff_tags.h"
#include "tags/riff/riff_tags.h"
#include "tags/tag_processor.h"
#include "tags/tag_text.h"

namespace {

constexpr size_t RIFF_HEADER_SIZE = 12;
constexpr size_t CHUNK_HEADER_SIZE = 8;
// A format chunk outside these sizes is not one we can read.
constexpr unsigned long FMT_MIN_SIZE = 14;
constexpr unsigned long FMT_MAX_SIZE = 512;
constexpr size_t FMT_CHANNELS_AT = 2, FMT_RATE_AT = 4, FMT_BLOCK_ALIGN_AT = 12, FMT_BITS_AT = 14;

// The WAV format values met so far; 0 while not known.
struct WavFormat {
    unsigned channels = 0;
    unsigned long sample_rate = 0;
    unsigned bits = 0;
};

// Reads a format chunk body of `size` bytes into `format`; false when the
// size is outside the readable range or the body falls short.
bool read_fmt_chunk(CascadeStream* stream, unsigned long size, WavFormat& format) {
    if (size < FMT_MIN_SIZE || size > FMT_MAX_SIZE) return false;
    // Zeroed, so a 15-byte body reads the bits field's missing high byte as 0
    // instead of whatever an earlier chunk left there.
    unsigned char body[FMT_MAX_SIZE] = {};
    if (stream->Read(body, size) != size) return false;
    format.channels = TagProcessor::ReadLE16(body + FMT_CHANNELS_AT);
    format.sample_rate = TagProcessor::ReadLE32(body + FMT_RATE_AT);
    if (size > FMT_MIN_SIZE) {
        format.bits = TagProcessor::ReadLE16(body + FMT_BITS_AT);
    } else {
        // No bits field: derive it from the block alignment.
        unsigned block_align = TagProcessor::ReadLE16(body + FMT_BLOCK_ALIGN_AT);
        format.bits = format.channels ? block_align * 8 / format.channels : 0;
    }
    return true;
}

// Copies the tag processor's results into `song`; texts are pooled (a text
// the pool cannot take is left null, with the pool's message).
void copy_results(TagProcessor& tags, _obj_info* song) {
    song->artist = pool_text(tags.GetArtist());
    song->album = pool_text(tags.GetAlbum());
    song->title = pool_text(tags.GetTitle());
    song->genre = pool_text(tags.GetGenre());
    song->year = pool_text(tags.GetYear());
    uint32_t number = static_cast<uint32_t>(atoi(tags.GetTrack())) & TRACK_NUMBER_MASK;
    song->track = (song->track & ~TRACK_NUMBER_MASK) | number;
    song->duration = static_cast<uint32_t>(tags.GetDurationInMilliseconds());
    if (tags.GetHasImage()) {
        LIRAVA_LOG(tags_domain, 2, "find_tag: %s has embedded album art!\n",
                   song->path.str().c_str());
        song->flags |= SONG_ART_TAG;
    }
}

// A stream whose tag gave nothing: the duration and picture its format check
// found, and the texts of an ID3v2 tag in front of a FLAC stream. 1 when that
// tag gave a field.
int read_untagged_stream(CascadeStream* stream, const TagProcessor& tags, const char* path,
                         _obj_info* song) {
    if (unsigned long duration = tags.GetStreamDurationInMilliseconds())
        song->duration = static_cast<uint32_t>(duration);
    TagPictureLocation picture;
    if (tags.GetPictureLocation(&picture)) song->flags |= SONG_ART_TAG;
    if (tags.GetLeadingID3Size() == 0) return 0;
    return read_id3v2_in_container(stream, 0, tags.GetLeadingID3Size(), path, song) > 0 ? 1 : 0;
}

}  // namespace

int LiravaTAG::find_tag(char* path, _obj_info* song) {
    if (!path || !song) return 0;
    const char* dot = strrchr(path, '.');
    if (!dot) return 0;

    CascadeFileStream stream;
    if (!stream.Open(CascadeFile(path))) return 0;
    return read_stream(&stream, path, dot + 1, song);
}

int LiravaTAG::read_stream(CascadeStream* stream, const char* path, const char* extension,
                           _obj_info* song) {
    int result = 0;
    auto tags = std::make_unique<TagProcessor>();
    if (tags->SetInputStream(stream, extension)) {
        copy_results(*tags, song);
        result = 1;
    } else {
        result = read_untagged_stream(stream, *tags, path, song);
    }
    // Tags kept in the chunks of a WAV or AIFF file win over an ID3v1 tag.
    if (extension_is(extension, "wav") && read_wav_chunk_tags(stream, path, song)) result = 1;
    if (extension_is(extension, "aif") && read_aiff_tags(stream, path, song)) result = 1;
    // Case matters: only lower-case "wav" extensions are measured here.
    if (strncmp(extension, "wav", 3) == 0 && song->duration == 0)
        song->duration = static_cast<uint32_t>(get_duration_wav(stream));
    return result;
}

unsigned long LiravaTAG::get_duration_wav(CascadeStream* stream) {
    if (!stream || !stream->Seek(0)) return 0;
    unsigned char riff[RIFF_HEADER_SIZE];
    if (stream->Read(riff, sizeof(riff)) != sizeof(riff)) return 0;
    if (!TagProcessor::MatchTag(riff, "RIFF", 4) || !TagProcessor::MatchTag(riff + 8, "WAVE", 4))
        return 0;

    WavFormat format;
    for (;;) {
        unsigned char header[CHUNK_HEADER_SIZE];
        if (stream->Read(header, sizeof(header)) != sizeof(header)) return 0;
        unsigned long size = TagProcessor::ReadLE32(header + 4);
        if (TagProcessor::MatchTag(header, "fmt", 3)) {
            if (!read_fmt_chunk(stream, size, format)) return 0;
        } else if (TagProcessor::MatchTag(header, "data", 4)) {
            if (!format.bits || !format.channels || !format.sample_rate) return 0;
            uint64_t samples = static_cast<uint64_t>(size) * 8 / format.bits / format.channels;
            return static_cast<uint32_t>(samples * 1000 / format.sample_rate);
        } else {
            // A chunk that runs past the end leaves no data chunk to find.
            uint64_t position = stream->GetPosition();
            if (!stream->Seek(position + size)) return 0;
        }
    }
}
