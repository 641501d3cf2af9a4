// The APE tag (versions 1.0 and 2.0) at the end of a file, before an ID3v1
// tag when there is one: the footer, the items and their pictures.
//
// The item bytes are read whole into memory (at most APE_ITEMS_MAX) and every
// item is checked to lie inside them before it is looked at.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/utf8_text.h"
#include "tags/ape/ape_format.h"
#include "tags/id3/id3_format.h"
#include "tags/picture_mime.h"
#include "tags/tag_processor.h"
#include "tags/tag_text.h"

namespace {

constexpr uint64_t ID3V1_SIZE = ID3V1_TAG_SIZE;
constexpr unsigned long APE_VERSION_1 = 1000, APE_VERSION_2 = 2000;
// The largest item area we read; a larger tag is refused.
constexpr uint64_t APE_ITEMS_MAX = 262143;
// Value length and item flags before each key.
constexpr size_t ITEM_HEAD_SIZE = 8;
// An "Apic" value around its MIME type and description: the encoding byte,
// the MIME type's zero byte, the picture type byte and the description's
// zero byte.
constexpr size_t APIC_FRAMING = 4;
constexpr const char* NO_TRACK = "    ";

// The picture type shown by the first bytes of `data`.
long image_type_of_data(const unsigned char* data, size_t size) {
    if (size >= 4 && TagProcessor::MatchTag(data, "\x89PNG", 4)) return TAG_IMAGE_PNG;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return TAG_IMAGE_JPEG;
    return TAG_IMAGE_NONE;
}

// The length of the zero-ended text at `text`, which must end inside `size`
// bytes; `size` when it does not.
size_t text_length(const unsigned char* text, size_t size) {
    const void* end = memchr(text, 0, size);
    return end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - text) : size;
}

}  // namespace

bool TagProcessor::read_ape_footer(unsigned char* footer) {
    uint64_t trailer = APE_FOOTER_SIZE + (d_has_id3v1 ? ID3V1_SIZE : 0);
    if (d_file_size < trailer || !SeekTo(d_file_size - trailer)) return false;
    return ReadExact(footer, APE_FOOTER_SIZE);
}

int TagProcessor::CheckForAPETags() {
    CheckForID3V1Tags();
    unsigned char footer[APE_FOOTER_SIZE];
    if (!read_ape_footer(footer) || !MatchTag(footer, "APETAGEX", 8)) return 0;
    d_has_ape = 1;
    d_valid = 1;
    return 1;
}

int TagProcessor::Read_APE_Tags() {
    d_genre_index = -1;
    d_track_number = -1;

    unsigned char footer[APE_FOOTER_SIZE];
    if (!read_ape_footer(footer) || !MatchTag(footer, "APETAGEX", 8)) return 0;
    unsigned long version = ReadLE32(footer + APE_FOOTER_VERSION_AT);
    if (version != APE_VERSION_1 && version != APE_VERSION_2) return 0;
    uint64_t tag_size = ReadLE32(footer + APE_FOOTER_TAG_SIZE_AT);
    if (tag_size <= APE_FOOTER_SIZE) return 0;
    uint64_t items_size = tag_size - APE_FOOTER_SIZE;
    if (items_size > APE_ITEMS_MAX) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS,
                   "APE tag present, but larger than storage space available\n");
        return 0;
    }
    // The footer was read, so the stream holds it and the ID3v1 tag after it.
    uint64_t tag_end = d_file_size - (d_has_id3v1 ? ID3V1_SIZE : 0);
    if (tag_size > tag_end) return 0;
    const uint64_t items_at = tag_end - tag_size;
    std::vector<unsigned char> items(static_cast<size_t>(items_size));
    if (!SeekTo(items_at) || !ReadExact(items.data(), items.size())) return 0;

    read_ape_items(items.data(), items.size(), ReadLE32(footer + APE_FOOTER_ITEM_COUNT_AT),
                   items_at);

    if (d_track[0] != '\0') {
        d_track_number = atoi(d_track);
        snprintf(d_track, sizeof(d_track), "%02d", d_track_number);
    } else {
        snprintf(d_track, sizeof(d_track), "%s", NO_TRACK);
    }
    return 1;
}

void TagProcessor::read_ape_items(const unsigned char* items, size_t size, unsigned long count,
                                  uint64_t items_at) {
    struct TextKey {
        const char* key;
        char* target;
        size_t limit;
    };
    const TextKey text_keys[] = {
        {"Title", d_title, TAG_TEXT_MAX},
        {"Artist", d_artist, TAG_TEXT_MAX},
        {"Album", d_album, TAG_TEXT_MAX},
        {"Comment", d_comment, TAG_COMMENT_MAX},
        {"Year", d_year, TAG_YEAR_MAX},
        {"Track", d_track, TAG_TRACK_MAX},
        {"Genre", d_genre, TAG_GENRE_MAX},
        // The year of a full date, as ffmpeg and other writers name it.
        {"Date", d_year, TAG_YEAR_MAX},
    };

    size_t position = 0;
    for (unsigned long taken = 0; taken < count; ++taken) {
        if (ITEM_HEAD_SIZE > size - position) return;
        uint64_t value_size = ReadLE32(items + position);
        position += ITEM_HEAD_SIZE;
        const unsigned char* key = items + position;
        size_t key_length = text_length(key, size - position);
        if (key_length == size - position) return;  // no zero byte ends the key
        position += key_length + 1;
        if (value_size > size - position) return;
        const unsigned char* value = items + position;
        const uint64_t value_at = items_at + position;
        size_t value_length = static_cast<size_t>(value_size);
        position += value_length;

        const char* key_text = reinterpret_cast<const char*>(key);
        bool taken_as_text = false;
        for (const TextKey& text : text_keys) {
            if (strcasecmp(key_text, text.key) != 0) continue;
            std::string utf8 = utf8_validated(reinterpret_cast<const char*>(value), value_length);
            store_text(text.target, text.limit + 1,
                       text.target == d_year ? year_of_date(utf8) : utf8);
            taken_as_text = true;
            break;
        }
        if (taken_as_text) continue;
        if (strcasecmp(key_text, "Apic") == 0)
            read_ape_apic(value, value_length, value_at);
        else if (strcasecmp(key_text, "Cover Art (front)") == 0)
            read_ape_cover_art(value, value_length, value_at);
    }
}

void TagProcessor::read_ape_apic(const unsigned char* value, size_t size, uint64_t value_at) {
    // Encoding byte, MIME type, picture type byte, description, data: a value
    // whose texts do not end inside it holds no picture we can find.
    if (size < 1) return;
    const unsigned char* mime = value + 1;
    size_t mime_length = text_length(mime, size - 1);
    if (mime_length == size - 1) return;
    size_t description_at = 1 + mime_length + 2;
    if (description_at > size) return;
    size_t description_length = text_length(value + description_at, size - description_at);
    if (description_length == size - description_at) return;

    long image_type = image_type_of_mime(reinterpret_cast<const char*>(mime), mime_length);
    if (image_type == TAG_IMAGE_NONE) return;
    // Every text ended inside the value, so this cannot wrap.
    size_t data_size = size - mime_length - description_length - APIC_FRAMING;
    keep_picture(value_at + (size - data_size), data_size, image_type);
}

void TagProcessor::read_ape_cover_art(const unsigned char* value, size_t size, uint64_t value_at) {
    size_t name_length = text_length(value, size);
    if (name_length == size) return;  // the file name runs to the end: no data
    const size_t data_at = name_length + 1;
    const size_t data_size = size - data_at;
    const long image_type = image_type_of_data(value + data_at, data_size);
    if (image_type != TAG_IMAGE_NONE) keep_picture(value_at + data_at, data_size, image_type);
}
