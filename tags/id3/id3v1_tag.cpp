// The ID3v1 block of the built-in reader: it only fills what the ID3v2 tag
// left empty, since its fields are short and often cut.

#include <cstdio>

#include "diag/log.h"
#include "platform/core/utf8_text.h"
#include "tags/id3/id3_format.h"
#include "tags/id3/id3_parse.h"
#include "tags/tag_text.h"

namespace {

// Decimal text of a genre byte: at most "255" and its NUL.
constexpr int GENRE_TEXT_SIZE = 4;

bool is_empty(const char* text) {
    return !text || !*text;
}

// Sets an empty `field` from a fixed-size block field; a block field that is
// blank from its first byte leaves the record as it was, so the song can still
// be named from its path.
void fill_text(TextLink& field, const unsigned char* bytes, int len, const char* name) {
    if (!is_empty(field) || bytes[0] == 0) return;
    // ID3v1 texts are ISO-8859-1.
    char* pooled = pool_tag_text(utf8_from_latin1(bytes, static_cast<size_t>(len)));
    if (!pooled) return;
    field = pooled;
    LIRAVA_LOG(tags_domain, 10, "ID3v1: %s = %s\n", name, field.get());
}

}  // namespace

void LiravaID3::parse_v1_tag(const unsigned char* tag, _obj_info* info) {
    fill_text(info->title, tag + ID3V1_TITLE_OFFSET, ID3V1_TEXT_SIZE, "title");
    fill_text(info->artist, tag + ID3V1_ARTIST_OFFSET, ID3V1_TEXT_SIZE, "artist");
    fill_text(info->album, tag + ID3V1_ALBUM_OFFSET, ID3V1_TEXT_SIZE, "album");
    fill_text(info->year, tag + ID3V1_YEAR_OFFSET, ID3V1_YEAR_SIZE, "year");

    // ID3v1.1 keeps the track in the comment's last byte; 0 means none.
    unsigned char track = tag[ID3V1_TRACK_OFFSET];
    if ((info->track & TRACK_NUMBER_MASK) == 0 && track != 0) {
        info->track |= track;
        LIRAVA_LOG(tags_domain, 10, "ID3v1: track = %d\n", track);
    }

    // The number stays text here; the scanner turns it into a genre name.
    if (is_empty(info->genre)) {
        char number[GENRE_TEXT_SIZE];
        snprintf(number, sizeof(number), "%u", tag[ID3V1_GENRE_OFFSET]);
        char* pooled = pool_text(number);
        if (!pooled) return;
        info->genre = pooled;
        LIRAVA_LOG(tags_domain, 10, "ID3v1: genre = %s\n", info->genre.get());
    }
}
