// The ID3v2 frame walk of the built-in reader: text frames into the song
// record, and a note of whether the tag carries a picture the screen can show.

#include <strings.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/decimal.h"
#include "tags/id3/id3_format.h"
#include "tags/id3/id3_parse.h"
#include "tags/id3/id3v2_frame_data.h"
#include "tags/tag_text.h"

namespace {

struct TextFrame {
    char id[ID3V2_FRAME_ID_SIZE + 1];
    TextLink _obj_info::*field;
};

// Frames whose text is pooled into a record field as it stands. TCON keeps
// numeric genres such as "(17)" as text; the scanner names them later.
constexpr TextFrame TEXT_FRAMES[] = {
    {"TCON", &_obj_info::genre},
    {"TALB", &_obj_info::album},
    {"TPE1", &_obj_info::artist},
    {"TIT2", &_obj_info::title},
};

// Frames that give the year: ID3v2.3's TYER, ID3v2.4's recording time TDRC
// ("1999-05-12T..."); either is filed under its first four digits.
constexpr const char* YEAR_FRAMES[] = {"TYER", "TDRC"};

// The title given to a TIT2 frame too small to hold any text.
constexpr const char* MISSING_TITLE = "missing";

// Picture types that the cover-art loader decodes: MIME types of APIC, the
// three-letter formats of ID3v2.2's PIC.
constexpr const char* SHOWN_MIME_TYPES[] = {"image/jpeg", "image/jpg", "image/png"};
constexpr const char* SHOWN_V22_FORMATS[] = {"JPG", "PNG"};
constexpr unsigned long V22_FORMAT_SIZE = 3;

bool is_frame(const Id3Frame& frame, const char* name) {
    return strcmp(frame.id, name) == 0;
}

// The decimal number at the start of `text` after any blanks ("3/12" gives
// 3); 0 when none. Saturates instead of overflowing.
uint32_t leading_number(const std::string& text) {
    size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string::npos) return 0;
    return static_cast<uint32_t>(decimal_prefix(text.c_str() + pos, text.size() - pos,
                                                std::numeric_limits<uint32_t>::max(), nullptr));
}

bool names_shown_type(const char* type, unsigned long len, const char* const* shown, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (len == strlen(shown[i]) && strncasecmp(type, shown[i], len) == 0) return true;
    }
    return false;
}

// Notes an embedded JPEG or PNG picture; other picture types are only logged.
// `body` is an APIC frame's data after its encoding byte (the MIME type,
// NUL-terminated or ending with the frame), or a PIC frame's (its format).
void note_picture(const Id3Frame& frame, const unsigned char* body, unsigned long len,
                  _obj_info* info) {
    const char* type = reinterpret_cast<const char*>(body);
    bool shown = false;
    unsigned long type_len = 0;
    if (is_frame(frame, "PIC")) {
        type_len = len < V22_FORMAT_SIZE ? len : V22_FORMAT_SIZE;
        shown = names_shown_type(type, type_len, SHOWN_V22_FORMATS, std::size(SHOWN_V22_FORMATS));
    } else {
        const void* nul = memchr(body, 0, len);
        type_len = nul ? static_cast<const unsigned char*>(nul) - body : len;
        shown = names_shown_type(type, type_len, SHOWN_MIME_TYPES, std::size(SHOWN_MIME_TYPES));
    }
    LIRAVA_LOG(tags_domain, 4, "Found embedded picture type: %.*s\n", static_cast<int>(type_len),
               type);
    if (shown) info->flags |= SONG_ART_ID3;
}

// Applies one frame whose `size` data bytes all lie inside the buffer; 1 when
// it is a text frame the record took.
int use_frame(const Id3Frame& frame, const unsigned char* data, unsigned long size,
              _obj_info* info) {
    // A frame of 0 or 1 bytes holds at most the encoding byte: no text.
    bool has_text = size > 1;
    const unsigned char* body = has_text ? data + 1 : nullptr;
    unsigned long len = has_text ? size - 1 : 0;

    if (is_frame(frame, "APIC") || is_frame(frame, "PIC")) {
        if (has_text) note_picture(frame, body, len, info);
        return 0;
    }
    if (is_frame(frame, "TIT2") && !has_text) {
        char* missing = pool_text(MISSING_TITLE);
        if (!missing) return 0;
        info->title = missing;
        return 1;
    }
    if (frame.id[0] != 'T') {
        LIRAVA_LOG(tags_domain, 10, "ID3_parse_v2: Unsupported frame type %s\n", frame.id);
        return 0;
    }
    if (!has_text) return 0;
    const std::string text = id3_text(data[0], body, len);
    for (const TextFrame& target : TEXT_FRAMES) {
        if (!is_frame(frame, target.id)) continue;
        char* pooled = pool_tag_text(text);
        if (!pooled) return 0;
        info->*target.field = pooled;
        return 1;
    }
    for (const char* year : YEAR_FRAMES) {
        if (!is_frame(frame, year)) continue;
        char* pooled = pool_tag_text(year_of_date(text));
        if (!pooled) return 0;
        info->year = pooled;
        return 1;
    }
    if (is_frame(frame, "TRCK")) {
        info->track |= leading_number(text) & TRACK_NUMBER_MASK;
        return 1;
    }
    if (is_frame(frame, "TLEN")) {
        info->duration = leading_number(text);
        return 1;
    }
    LIRAVA_LOG(tags_domain, 10, "ID3_parse_v2: Unsupported frame type %s\n", frame.id);
    return 0;
}

}  // namespace

int LiravaID3::parse_v2_tag(const unsigned char* frames, _obj_info* info, unsigned long size,
                            int major_version) {
    if (size > ID3V2_MAX_TAG_SIZE) size = ID3V2_MAX_TAG_SIZE;
    int used = 0;
    unsigned long pos = 0;
    Id3Frame frame;
    std::vector<unsigned char> scratch;
    while (next_id3_frame(frames, size, &pos, major_version, &frame)) {
        const unsigned char* data = nullptr;
        unsigned long data_size = 0;
        if (!id3_frame_data(frame, major_version, &scratch, &data, &data_size)) {
            LIRAVA_LOG(tags_domain, 4, "ID3_parse_v2: skipping compressed or encrypted frame %s\n",
                       frame.id);
            continue;
        }
        used += use_frame(frame, data, data_size, info);
    }
    if (frame.overruns) {
        LIRAVA_LOG(tags_domain, 4, "ID3_parse_v2: frame %s of %lu bytes runs past the tag's end\n",
                   frame.id, frame.size);
    }
    return used;
}
