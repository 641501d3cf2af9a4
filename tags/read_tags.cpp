// The tag processor's core: attaching a stream, choosing the format check by
// extension and then by content, and reading the tag of the format found.

#include <cstring>

#include "tags/tag_processor.h"
#include "tags/tag_text.h"

namespace {

// The result accessors' answer while no tag is valid.
char EMPTY_TEXT[] = "";

// The extension of SetInputStream without one: it matches no format.
constexpr const char* NO_EXTENSION = "noneX";

}  // namespace

// The row order matters twice: it is the order in which DoInitialDecode tries the checks, and the
// first row with a matching word wins in format_of_extension. Each row ties a check to its own
// flag, so a check that ran for the extension can be skipped later.
const TagProcessor::Format TagProcessor::FORMATS[FORMAT_COUNT] = {
    {{"mpc", "wv"}, &TagProcessor::CheckForAPETags, &TagProcessor::d_tried_ape},
    {{"flac"}, &TagProcessor::CheckForFLACTags, &TagProcessor::d_tried_flac},
    {{"ogg", "oga", "opus"}, &TagProcessor::CheckForOggTags, &TagProcessor::d_tried_ogg},
    {{"wma"}, &TagProcessor::CheckForASFTags, &TagProcessor::d_tried_asf},
    {{"tta"}, &TagProcessor::CheckForID3V1Tags, &TagProcessor::d_tried_tta},
    {{"m4a", "m4b"}, &TagProcessor::CheckForQTTags, &TagProcessor::d_tried_mp4},
};

// Shorter extension lists are padded with null entries, which the `word` test skips before the
// comparison.
const TagProcessor::Format* TagProcessor::format_of_extension(const char* extension) {
    for (const Format& format : FORMATS)
        for (const char* word : format.extensions)
            if (word && extension_is(extension, word)) return &format;
    return nullptr;
}

TagProcessor::TagProcessor() {
    d_process_image = 0;
    d_scale_height = TAG_ART_SIZE;
    d_scale_width = TAG_ART_SIZE;
}

// Only the first character of each text buffer is cleared, which empties it as a C string; older
// bytes stay behind the NUL. The tried flags must be reset here too, or checks run for the
// previous stream would be skipped for the next one.
void TagProcessor::CleanSweep() {
    d_has_ape = d_has_id3v1 = d_has_vorbis = d_has_mp4 = d_has_asf = 0;
    d_valid = 0;
    d_has_image = 0;
    d_tried_tta = d_tried_ape = d_tried_flac = d_tried_mp4 = d_tried_ogg = d_tried_asf = 0;
    d_genre_index = 0;
    d_track_number = 0;
    d_genre[0] = d_year[0] = d_track[0] = '\0';
    d_title[0] = d_artist[0] = d_album[0] = d_comment[0] = '\0';
    d_duration_ms = 0;
    d_file_size = 0;
    d_comment_offset = 0;
    d_ogg_comment.clear();
    d_leading_id3_size = 0;
    d_picture_offset = d_picture_size = 0;
    d_picture_is_front = false;
    d_image_type = TAG_IMAGE_NONE;
}

int TagProcessor::SetInputStream(CascadeStream* stream) {
    return SetInputStream(stream, NO_EXTENSION);
}

// Runs the check chosen by the extension, falls back to the remaining ones, then hands over to the
// reader of the format whose flag is set. When no format is found the stream is detached again,
// but when a reader returns 0 it stays attached.
int TagProcessor::SetInputStream(CascadeStream* stream, const char* extension) {
    CleanSweep();
    d_input = nullptr;
    if (!stream) return 0;
    d_input = stream;
    d_file_size = stream->GetLength();
    if (!extension) extension = NO_EXTENSION;

    int result = 0;
    if (const Format* chosen = format_of_extension(extension)) {
        result = (this->*chosen->check)();
        // Marking the check as run keeps DoInitialDecode from repeating it after a failure: a file
        // named "flac" that fails the FLAC check goes on to the five others.
        this->*chosen->tried = 1;
    }
    if (!result) result = DoInitialDecode();
    if (!result) {
        d_input = nullptr;
        return 0;
    }

    // A check may leave the ID3v1 flag behind; any other format found wins.
    if (d_has_ape) {
        // The duration is worked out before the tag is read, so it does not depend on the reader's
        // result.
        read_stream_duration();
        return Read_APE_Tags();
    }
    if (d_has_vorbis) return Read_Vorbis_Tags();
    if (d_has_asf) return Read_ASF_Tags();
    if (d_has_mp4) return 1;  // the MP4 walk has read the items already
    if (d_has_id3v1) {
        read_stream_duration();
        return ReadID3Tag();
    }
    d_input = nullptr;
    return 0;
}

// A duration that is already known is kept. Each header is tried only while the value is still 0,
// so Musepack is asked only after WavPack gave nothing.
void TagProcessor::read_stream_duration() {
    if (d_duration_ms == 0) d_duration_ms = WavPackGetDuration();
    if (d_duration_ms == 0) d_duration_ms = MPCGetDuration();
}

// The `tried` test comes first, so a marked check is not called at all, and the first success ends
// the loop before later checks can touch the results.
int TagProcessor::DoInitialDecode() {
    for (const Format& format : FORMATS)
        if (!(this->*format.tried) && (this->*format.check)()) return 1;
    return 0;
}

// Returns the object's own buffer and not a copy, so the text changes with the next SetInputStream
// or CleanSweep. The other text getters work the same way.
char* TagProcessor::GetTitle() {
    return d_valid ? d_title : EMPTY_TEXT;
}

char* TagProcessor::GetArtist() {
    return d_valid ? d_artist : EMPTY_TEXT;
}

char* TagProcessor::GetAlbum() {
    return d_valid ? d_album : EMPTY_TEXT;
}

char* TagProcessor::GetComment() {
    return d_valid ? d_comment : EMPTY_TEXT;
}

char* TagProcessor::GetGenre() {
    return d_valid ? d_genre : EMPTY_TEXT;
}

char* TagProcessor::GetYear() {
    return d_valid ? d_year : EMPTY_TEXT;
}

char* TagProcessor::GetTrack() {
    return d_valid ? d_track : EMPTY_TEXT;
}

unsigned long TagProcessor::GetDurationInMilliseconds() const {
    return d_valid ? d_duration_ms : 0;
}

// Tests the noted size and not d_valid, because a picture may be known although the tag gave no
// field. `location` is left unchanged on false.
bool TagProcessor::GetPictureLocation(TagPictureLocation* location) const {
    if (!location || d_picture_size == 0) return false;
    location->offset = d_picture_offset;
    location->size = d_picture_size;
    location->type = d_image_type;
    return true;
}

long TagProcessor::GetHasImage() const {
    return d_valid ? d_has_image : 0;
}
