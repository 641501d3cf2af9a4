// Vorbis comments, the tag of Ogg Vorbis and FLAC: the comment body that the
// format checks have found is read field by field into the tag buffers.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/utf8_text.h"
#include "tags/ogg/ogg_packets.h"
#include "tags/ogg/vorbis_picture.h"
#include "tags/tag_processor.h"
#include "tags/tag_text.h"

namespace {

// The part of a field that is read; the rest is skipped. It bounds the work
// buffer whatever length the file claims.
constexpr size_t VORBIS_FIELD_MAX = 512;
// The bytes of a UTF-8 character after its first.
constexpr size_t UTF8_CONTINUATION_MAX = 3;

// Where the value of a field with this key goes.
struct VorbisKey {
    const char* key;
    char* target;
    size_t target_max;
};

}  // namespace

TagProcessor::InputSwap::InputSwap(CascadeStream*& input, CascadeStream* replacement)
    : d_input(input), d_saved(input) {
    d_input = replacement;
}

TagProcessor::InputSwap::~InputSwap() {
    d_input = d_saved;
}

bool TagProcessor::store_vorbis_field(const unsigned char* field, size_t size) {
    const VorbisKey keys[] = {
        {"ALBUM=", d_album, TAG_TEXT_MAX},
        {"GENRE=", d_genre, TAG_GENRE_MAX},
        {"DATE=", d_year, TAG_YEAR_MAX},
        {"TRACKNUMBER=", d_track, TAG_TRACK_MAX},
        {"TITLE=", d_title, TAG_TEXT_MAX},
        {"ARTIST=", d_artist, TAG_TEXT_MAX},
        {"DESCRIPTION=", d_comment, TAG_COMMENT_MAX},
        {"Comment=", d_comment, TAG_COMMENT_MAX},
    };
    bool stored = false;
    for (const VorbisKey& k : keys) {
        const auto key_size = static_cast<unsigned char>(strlen(k.key));
        if (size < key_size || !MatchTagIgnoreCase(field, k.key, key_size)) continue;
        std::string value =
            utf8_validated(reinterpret_cast<const char*>(field) + key_size, size - key_size);
        store_text(k.target, k.target_max + 1, k.target == d_year ? year_of_date(value) : value);
        stored = true;
    }
    return stored;
}

int TagProcessor::Read_Vorbis_Tags() {
    if (d_ogg_comment.empty()) return read_vorbis_comment();
    // An Ogg comment packet spans pages: read through a stream over its runs.
    OggPacketStream packet(*d_input, d_ogg_comment);
    InputSwap swap(d_input, &packet);
    return read_vorbis_comment();
}

int TagProcessor::read_vorbis_comment() {
    unsigned char word[4];
    if (!SeekTo(d_comment_offset) || !ReadExact(word, sizeof(word))) return 0;
    uint64_t vendor_size = ReadLE32(word);
    if (!Skip(vendor_size) || !ReadExact(word, sizeof(word))) return 0;
    unsigned long field_count = ReadLE32(word);

    // The count comes from the file: a false one ends at the stream's end,
    // since every field costs at least its four length bytes. A picture's
    // value is skipped past, never stored.
    bool found = false;
    // One character more than is kept, so that a cut lands on a boundary.
    unsigned char field[VORBIS_FIELD_MAX + UTF8_CONTINUATION_MAX];
    for (unsigned long i = 0; i < field_count; ++i) {
        if (!ReadExact(word, sizeof(word))) return 0;
        uint64_t field_size = ReadLE32(word);
        size_t kept = static_cast<size_t>(std::min<uint64_t>(field_size, sizeof(field)));
        if (!ReadExact(field, kept)) return 0;
        if (field_size > kept && !Skip(field_size - kept)) return 0;
        // A cut field ends at a character boundary, not in a U+FFFD.
        if (kept > VORBIS_FIELD_MAX)
            kept = utf8_cut_length(reinterpret_cast<const char*>(field), kept, VORBIS_FIELD_MAX);
        if (store_vorbis_field(field, kept)) found = true;
        note_vorbis_picture(field, kept);
    }
    return found ? 1 : 0;
}

void TagProcessor::note_vorbis_picture(const unsigned char* field, size_t size) {
    if (d_has_image || size < VORBIS_PICTURE_KEY_SIZE ||
        !MatchTagIgnoreCase(field, VORBIS_PICTURE_KEY, VORBIS_PICTURE_KEY_SIZE))
        return;
    std::vector<unsigned char> block;
    base64_decode(field + VORBIS_PICTURE_KEY_SIZE, size - VORBIS_PICTURE_KEY_SIZE, &block);
    long type = flac_picture_type(block.data(), block.size());
    if (type == TAG_IMAGE_NONE) return;
    d_has_image = 1;
    d_image_type = type;
}
