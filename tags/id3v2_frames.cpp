// The ID3v2 frame walk of the built-in reader: text frames into the song
// record, and a note of whether the tag carries a JPEG picture.

#include <strings.h>

#include <cstring>
#include <limits>

#include "app/debug.h"
#include "platform/decimal.h"
#include "tags/id3_format.h"
#include "tags/id3_parse.h"
#include "tags/tag_text.h"

namespace {

struct TextFrame {
    char id[ID3V2_FRAME_ID_SIZE + 1];
    char* _obj_info::*field;
};

// Frames whose text is pooled into a record field as it stands. TCON keeps
// numeric genres such as "(17)" as text; the scanner names them later.
constexpr TextFrame TEXT_FRAMES[] = {
    {"TCON", &_obj_info::genre}, {"TALB", &_obj_info::album}, {"TPE1", &_obj_info::artist},
    {"TYER", &_obj_info::year},  {"TIT2", &_obj_info::title},
};

// The digits of a year at the start of an ID3v2.4 recording time.
constexpr unsigned long YEAR_DIGITS = 4;

// The title given to a TIT2 frame too small to hold any text.
constexpr const char* MISSING_TITLE = "missing";

// Picture types for which the cover-art loader can decode an embedded picture.
constexpr const char* JPEG_MIME_TYPES[] = {"image/jpeg", "image/jpg"};

bool is_frame(const unsigned char* id, const char* name) {
    return memcmp(id, name, ID3V2_FRAME_ID_SIZE) == 0;
}

// The decimal number at the start of `len` bytes of text after any blanks
// ("3/12" gives 3); 0 when none. Reads nothing past `len`, and saturates
// instead of overflowing.
uint32_t leading_number(const unsigned char* text, unsigned long len) {
    unsigned long pos = 0;
    while (pos < len && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    return static_cast<uint32_t>(decimal_prefix(reinterpret_cast<const char*>(text) + pos,
                                                len - pos, std::numeric_limits<uint32_t>::max(),
                                                nullptr));
}

// Notes an embedded JPEG picture; other picture types are only logged, as the
// cover-art loader decodes JPEG alone. `text` is the MIME type, NUL-terminated
// or ending with the frame.
void note_picture(const unsigned char* text, unsigned long len, _obj_info* info) {
    const void* nul = memchr(text, 0, len);
    unsigned long mime_len = nul ? static_cast<const unsigned char*>(nul) - text : len;
    LIRAVA_LOG(4, "Found embedded picture type: %.*s\n", static_cast<int>(mime_len), text);
    for (const char* jpeg : JPEG_MIME_TYPES) {
        if (mime_len == strlen(jpeg) &&
            strncasecmp(reinterpret_cast<const char*>(text), jpeg, mime_len) == 0) {
            info->flags |= SONG_ART_ID3;
        }
    }
}

// Applies one frame whose `size` data bytes all lie inside the buffer; 1 when
// it is a text frame the record took.
int use_frame(const unsigned char* id, const unsigned char* data, unsigned long size,
              _obj_info* info) {
    // A frame of 0 or 1 bytes holds at most the encoding byte: no text.
    bool has_text = size > 1;
    const unsigned char* text = has_text ? data + 1 : nullptr;
    unsigned long len = has_text ? size - 1 : 0;

    if (is_frame(id, "TIT2") && !has_text) {
        char* missing = pool_text(MISSING_TITLE);
        if (!missing) return 0;
        info->title = missing;
        return 1;
    }
    for (const TextFrame& frame : TEXT_FRAMES) {
        if (!is_frame(id, frame.id)) continue;
        if (!has_text) return 0;
        // `size` is within ID3V2_MAX_TAG_SIZE, so the length fits an int.
        char* pooled = pool_tag_text(text, static_cast<int>(len));
        if (!pooled) return 0;
        info->*frame.field = pooled;
        return 1;
    }
    if (is_frame(id, "TDRC")) {
        // ID3v2.4's recording time ("1999-05-12T..."): its year, as TYER holds.
        if (!has_text) return 0;
        bool dated = len >= YEAR_DIGITS;
        for (unsigned long i = 0; dated && i < YEAR_DIGITS; ++i)
            dated = text[i] >= '0' && text[i] <= '9';
        char* pooled = pool_tag_text(text, static_cast<int>(dated ? YEAR_DIGITS : len));
        if (!pooled) return 0;
        info->year = pooled;
        return 1;
    }
    if (is_frame(id, "TRCK")) {
        if (!has_text) return 0;
        info->track |= leading_number(text, len) & TRACK_NUMBER_MASK;
        return 1;
    }
    if (is_frame(id, "TLEN")) {
        if (!has_text) return 0;
        info->duration = leading_number(text, len);
        return 1;
    }
    if (is_frame(id, "APIC")) {
        if (has_text) note_picture(text, len, info);
        return 0;
    }
    LIRAVA_LOG(10, "ID3_parse_v2: Unsupported frame type %c%c%c%c\n", id[0], id[1], id[2], id[3]);
    return 0;
}

}  // namespace

int LiravaID3::parse_v2_tag(const unsigned char* frames, _obj_info* info, unsigned long size,
                            int major_version) {
    if (size > ID3V2_MAX_TAG_SIZE) size = ID3V2_MAX_TAG_SIZE;
    int used = 0;
    // pos <= size holds throughout, so `size - pos` cannot wrap. A frame needs
    // its whole 10-byte header; fewer bytes left are padding or a cut tag.
    unsigned long pos = 0;
    while (ID3V2_FRAME_HEADER_SIZE <= size - pos) {
        const unsigned char* id = frames + pos;
        if (!id3_starts_frame_id(id[0])) break;
        unsigned long frame_size = id3_frame_size(id + ID3V2_FRAME_SIZE_OFFSET, major_version);
        unsigned long data_pos = pos + ID3V2_FRAME_HEADER_SIZE;
        if (frame_size > size - data_pos) {
            LIRAVA_LOG(4, "ID3_parse_v2: frame %c%c%c%c of %lu bytes runs past the tag's end\n",
                       id[0], id[1], id[2], id[3], frame_size);
            break;
        }
        const unsigned char* data = frames + data_pos;
        // Every frame is checked, whatever its id: a byte-order mark after the
        // encoding byte means UTF-16, which this reader cannot turn into text.
        if (frame_size > 1 && (data[1] == 0xff || data[1] == 0xfe)) {
            LIRAVA_LOG(4, "ID3 Parsing found unicode characters in %s\n",
                       info->path ? info->path : "");
            LIRAVA_LOG(4, "Unicode not supported with this parser, try using the -a switch.\n");
            break;
        }
        used += use_frame(id, data, frame_size, info);
        pos = data_pos + frame_size;
    }
    return used;
}
