// The tag processor's reader of the ASF Extended Content Description: named
// descriptors for album, genre, track, year and the embedded picture.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/utf8_text.h"
#include "tags/asf/asf_format.h"
#include "tags/picture_mime.h"
#include "tags/tag_processor.h"
#include "tags/tag_text.h"

namespace {

// Descriptor name length, value type and value length, 16 bits each.
constexpr size_t NAME_LENGTH_SIZE = 2;
constexpr size_t TYPE_AND_LENGTH_SIZE = 4;

// "WM/Picture": picture type (1 byte) and picture data length (4) come
// before the MIME type.
constexpr size_t PICTURE_LENGTH_AT = 1;
constexpr size_t PICTURE_MIME_AT = 5;

struct FreeBytes {
    void operator()(unsigned char* bytes) const { free(bytes); }
};
using Bytes = std::unique_ptr<unsigned char, FreeBytes>;

// A buffer for `size` bytes and a NUL after them; empty when memory is short.
Bytes allocate_bytes(size_t size) {
    return Bytes(static_cast<unsigned char*>(malloc(size + 1)));
}

// The UTF-8 text of `size` bytes of UTF-16LE at `text`, up to a zero unit.
std::string utf16le_text(const unsigned char* text, size_t size) {
    return utf8_from_utf16(text, size, Utf16Order::LITTLE);
}

// Where a text descriptor goes.
struct TextTarget {
    const char* name;
    char* buffer;
    unsigned limit;
};

// The unsigned number of a BOOL, DWORD, QWORD or WORD value of `size` bytes;
// false when the value is shorter than its type.
bool read_number(unsigned type, const unsigned char* value, size_t size, uint64_t* number) {
    size_t width = type == ASF_TYPE_QWORD ? 8 : type == ASF_TYPE_WORD ? 2 : 4;
    if (size < width) return false;
    if (width == 8) {
        *number = TagProcessor::ReadLE64(value);
    } else if (width == 4) {
        *number = TagProcessor::ReadLE32(value);
    } else {
        *number = TagProcessor::ReadLE16(value);
    }
    return true;
}

// The offset just past the UTF-16LE text that starts at `offset` and ends with
// a zero unit, or `limit` when no zero unit comes before it.
size_t past_utf16_text(const unsigned char* value, size_t limit, size_t offset) {
    while (offset + 2 <= limit) {
        bool zero = value[offset] == 0 && value[offset + 1] == 0;
        offset += 2;
        if (zero) return offset;
    }
    return limit;
}

}  // namespace

bool TagProcessor::read_asf_extended_content(bool* found) {
    unsigned char count_bytes[2];
    if (!ReadExact(count_bytes, sizeof(count_bytes))) return false;
    // Each descriptor reads at least its 6 fixed bytes, so a count larger
    // than the file holds ends at the first short read.
    for (unsigned i = 0, count = ReadLE16(count_bytes); i < count; ++i) {
        if (!read_asf_descriptor(found)) return false;
    }
    return true;
}

bool TagProcessor::read_asf_descriptor(bool* found) {
    // Lengths are 16-bit, so neither buffer exceeds 64 KiB.
    unsigned char length_bytes[NAME_LENGTH_SIZE];
    if (!ReadExact(length_bytes, sizeof(length_bytes))) return false;
    size_t name_size = ReadLE16(length_bytes);
    std::string name;
    if (!read_utf16le_text(name_size, &name)) return false;

    unsigned char type_bytes[TYPE_AND_LENGTH_SIZE];
    if (!ReadExact(type_bytes, sizeof(type_bytes))) return false;
    unsigned type = ReadLE16(type_bytes);
    if (type >= ASF_TYPE_COUNT) return false;
    size_t value_size = ReadLE16(type_bytes + 2);
    Bytes value = allocate_bytes(value_size);
    const uint64_t value_at = Position();
    if (!value || !ReadExact(value.get(), value_size)) return false;

    const bool is_track = name.rfind("WM/TrackNumber", 0) == 0;
    if (type != ASF_TYPE_STRING && type != ASF_TYPE_BYTES) {
        uint64_t number = 0;
        if (is_track && read_number(type, value.get(), value_size, &number)) {
            snprintf(d_track, sizeof(d_track), "%02lld", static_cast<long long>(number));
            *found = true;
        }
        return true;
    }
    if (name.rfind("WM/Picture", 0) == 0) {
        read_asf_picture(value.get(), value_size, value_at);
        return true;
    }

    const TextTarget targets[] = {
        {"WM/AlbumTitle", d_album, TAG_TEXT_MAX},
        {"WM/Genre", d_genre, TAG_GENRE_MAX},
        {"WM/TrackNumber", d_track, TAG_TRACK_MAX},
        {"WM/Year", d_year, TAG_YEAR_MAX},
    };
    for (const TextTarget& target : targets) {
        if (name.rfind(target.name, 0) != 0) continue;
        std::string text = utf16le_text(value.get(), value_size);
        store_text(target.buffer, target.limit + 1,
                   target.buffer == d_year ? year_of_date(text) : text);
        *found = true;
        if (is_track) {
            d_track_number = atoi(d_track);
            snprintf(d_track, sizeof(d_track), "%02d", d_track_number);
        }
        break;
    }
    return true;
}

void TagProcessor::read_asf_picture(const unsigned char* value, size_t size, uint64_t value_at) {
    if (size < PICTURE_MIME_AT) return;
    const uint64_t picture_size = ReadLE32(value + PICTURE_LENGTH_AT);
    if (picture_size >= size) return;
    // The picture bytes close the value, so the texts end before them.
    const size_t texts_end = size - static_cast<size_t>(picture_size);
    if (texts_end < PICTURE_MIME_AT) return;
    size_t mime_end = past_utf16_text(value, texts_end, PICTURE_MIME_AT);
    const std::string mime = utf16le_text(value + PICTURE_MIME_AT, mime_end - PICTURE_MIME_AT);
    size_t offset = past_utf16_text(value, texts_end, mime_end);  // past the description

    const long type = image_type_of_mime(mime.data(), mime.size());
    if (type != TAG_IMAGE_NONE) keep_picture(value_at + offset, picture_size, type);
}
