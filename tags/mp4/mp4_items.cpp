// The iTunes-style metadata items of an MP4 file's ilst: each item holds a
// data atom (size, "data", type and flags, locale) and then its value. The
// value is taken as the rest of the item and never read past it.

#include <cstdio>
#include <string>

#include "diag/log.h"
#include "platform/core/utf8_text.h"
#include "tags/byte_order.h"
#include "tags/genres.h"
#include "tags/mp4/mp4_atoms.h"
#include "tags/tag_processor.h"
#include "tags/tag_text.h"

namespace {

constexpr uint32_t DATA_TYPE = qt_fourcc("data");
// The item header, then the data atom's size, type, type-and-flags and locale.
constexpr uint32_t ITEM_VALUE_AT = 24;
// trkn: two bytes, then the 16-bit track number.
constexpr uint32_t TRKN_NUMBER_END = 4;
// gnre: the 16-bit code, ID3v1 genre number + 1.
constexpr uint32_t GNRE_CODE_SIZE = 2;
// The bytes that tell a picture's type.
constexpr uint32_t PICTURE_MAGIC_SIZE = 4;
// The longest UTF-8 character.
constexpr size_t UTF8_MAX_CHARACTER = 4;

}  // namespace

bool TagProcessor::read_chunk_generic_content(uint32_t chunk_len, const char* item_name,
                                              uint32_t* value_len) {
    unsigned char header[QT_HEADER_SIZE];
    if (chunk_len < QT_HEADER_SIZE + sizeof(header) || !ReadExact(header, sizeof(header)))
        return false;
    // The data atom's own size is not examined: the item's size bounds the value.
    if (read_be32(header + 4) != DATA_TYPE) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "in @%s - should have read data - this is bad\n",
                   item_name);
        return false;
    }
    unsigned char type_and_locale[8];
    if (chunk_len < ITEM_VALUE_AT || !ReadExact(type_and_locale, sizeof(type_and_locale)))
        return false;
    *value_len = chunk_len - ITEM_VALUE_AT;
    return true;
}

void TagProcessor::read_chunk_text_item(uint32_t chunk_len, const char* item_name, char* target,
                                        unsigned limit) {
    uint32_t value_len = 0;
    if (!read_chunk_generic_content(chunk_len, item_name, &value_len)) return;
    // One character more than fits is read, so that a cut text can end at a
    // character boundary.
    char text[TAG_COMMENT_MAX + UTF8_MAX_CHARACTER];
    size_t size = value_len < sizeof(text) ? value_len : sizeof(text);
    if (limit > TAG_COMMENT_MAX || !ReadExact(text, size)) return;
    if (size < value_len) size = utf8_cut_length(text, size, size - 1);
    std::string value = utf8_validated(text, size);
    store_text(target, limit + 1, target == d_year ? year_of_date(value) : value);
    d_has_mp4 = 1;
    d_valid = 1;
}

void TagProcessor::read_chunk_gnre(uint32_t chunk_len) {
    uint32_t value_len = 0;
    if (!read_chunk_generic_content(chunk_len, "gnre", &value_len)) return;
    d_genre_index = -1;
    unsigned char code[GNRE_CODE_SIZE];
    if (value_len < sizeof(code) || !ReadExact(code, sizeof(code))) return;
    // Genre codes stop at 148, so only the low byte is read.
    int genre = code[1];
    if (genre >= 1 && genre <= GENRE_COUNT)
        snprintf(d_genre, sizeof(d_genre), "%s", GenreList[genre - 1]);
    d_has_mp4 = 1;
    d_valid = 1;
}

void TagProcessor::read_chunk_trkn(uint32_t chunk_len) {
    uint32_t value_len = 0;
    if (!read_chunk_generic_content(chunk_len, "trkn", &value_len)) return;
    unsigned char value[TRKN_NUMBER_END];
    if (value_len < sizeof(value) || !ReadExact(value, sizeof(value))) return;
    // The track count and the padding after the number are not used.
    unsigned track = (static_cast<unsigned>(value[2]) << 8) | value[3];
    snprintf(d_track, sizeof(d_track), "%02u", track);
    d_has_mp4 = 1;
    d_valid = 1;
}

void TagProcessor::read_chunk_covr(uint32_t chunk_len) {
    LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "in covr checking for album art.\n");
    uint32_t value_len = 0;
    if (!read_chunk_generic_content(chunk_len, "covr", &value_len)) return;
    const uint64_t value_at = Position();
    unsigned char magic[PICTURE_MAGIC_SIZE];
    if (value_len < sizeof(magic) || !ReadExact(magic, sizeof(magic))) return;
    long image_type = TAG_IMAGE_NONE;
    if (MatchTag(magic, "\x89PNG", PICTURE_MAGIC_SIZE))
        image_type = TAG_IMAGE_PNG;
    else if (magic[0] == 0xFF && magic[1] == 0xD8)
        image_type = TAG_IMAGE_JPEG;
    if (image_type != TAG_IMAGE_NONE) keep_picture(value_at, value_len, image_type);
}
