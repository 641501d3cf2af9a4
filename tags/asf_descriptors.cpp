// The tag processor's reader of the ASF Extended Content Description: named
// descriptors for album, genre, track, year and the embedded picture.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tags/asf_format.h"
#include "tags/tag_processor.h"

namespace {

// Descriptor name length, value type and value length, 16 bits each.
constexpr size_t NAME_LENGTH_SIZE = 2;
constexpr size_t TYPE_AND_LENGTH_SIZE = 4;

// "WM/Picture": picture type (1 byte) and picture data length (4) come
// before the MIME type.
constexpr size_t PICTURE_LENGTH_AT = 1;
constexpr size_t PICTURE_MIME_AT = 5;
// Room for the MIME type, its NUL included; the longest one compared has 10
// characters.
constexpr size_t MIME_WORK_SIZE = 64;

struct FreeBytes {
    void operator()(unsigned char* bytes) const { free(bytes); }
};
using Bytes = std::unique_ptr<unsigned char, FreeBytes>;

// A buffer for `size` bytes and a NUL after them; empty when memory is short.
Bytes allocate_bytes(size_t size) {
    return Bytes(static_cast<unsigned char*>(malloc(size + 1)));
}

// Turns the UTF-16LE text of `size` bytes at `text` into 8-bit text in place,
// each code unit giving its low byte; a lone last byte is dropped. The buffer
// holds size + 1 bytes. Returns the count of characters, before the NUL.
size_t narrow_in_place(unsigned char* text, size_t size) {
    size_t count = size / 2;
    for (size_t i = 0; i < count; ++i) text[i] = text[2 * i];
    text[count] = '\0';
    return count;
}

// True when the descriptor name of `length` characters begins with `word`,
// compared case-sensitively byte by byte.
bool name_begins_with(const unsigned char* name, size_t length, const char* word) {
    size_t word_length = strlen(word);
    return length >= word_length && TagProcessor::MatchTag(name, word, word_length);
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

// Reads low bytes of the UTF-16LE code units from `*offset` up to a zero unit
// or to `limit`, and steps past the zero unit. Keeps at most `size` - 1
// characters in `text` (none when null) and ends it with a NUL.
void scan_text(const unsigned char* value, size_t limit, size_t* offset, char* text, size_t size) {
    size_t stored = 0;
    while (*offset + 2 <= limit) {
        unsigned char low = value[*offset], high = value[*offset + 1];
        *offset += 2;
        if (low == 0 && high == 0) break;
        if (text && stored + 1 < size) text[stored++] = static_cast<char>(low);
    }
    if (text) text[stored] = '\0';
}

// The picture type of a MIME type; TAG_IMAGE_NONE for one not shown.
long picture_type(const char* mime) {
    struct Row {
        const char* prefix;
        long type;
    };
    static const Row rows[] = {
        {"image/jpeg", TAG_IMAGE_JPEG}, {"image/jpg", TAG_IMAGE_JPEG}, {"jpeg", TAG_IMAGE_JPEG},
        {"jpg", TAG_IMAGE_JPEG},        {"image/png", TAG_IMAGE_PNG},  {"png", TAG_IMAGE_PNG},
    };
    const unsigned char* text = reinterpret_cast<const unsigned char*>(mime);
    for (const Row& row : rows) {
        unsigned char length = static_cast<unsigned char>(strlen(row.prefix));
        if (TagProcessor::MatchTagIgnoreCase(text, row.prefix, length)) return row.type;
    }
    return TAG_IMAGE_NONE;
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
    Bytes name = allocate_bytes(name_size);
    if (!name || !ReadExact(name.get(), name_size)) return false;
    size_t name_length = narrow_in_place(name.get(), name_size);

    unsigned char type_bytes[TYPE_AND_LENGTH_SIZE];
    if (!ReadExact(type_bytes, sizeof(type_bytes))) return false;
    unsigned type = ReadLE16(type_bytes);
    if (type >= ASF_TYPE_COUNT) return false;
    size_t value_size = ReadLE16(type_bytes + 2);
    Bytes value = allocate_bytes(value_size);
    if (!value || !ReadExact(value.get(), value_size)) return false;

    const unsigned char* n = name.get();
    const bool is_track = name_begins_with(n, name_length, "WM/TrackNumber");
    if (type != ASF_TYPE_STRING && type != ASF_TYPE_BYTES) {
        uint64_t number = 0;
        if (is_track && read_number(type, value.get(), value_size, &number)) {
            snprintf(d_track, sizeof(d_track), "%02lld", static_cast<long long>(number));
            *found = true;
        }
        return true;
    }
    if (name_begins_with(n, name_length, "WM/Picture")) {
        read_asf_picture(value.get(), value_size);
        return true;
    }

    const TextTarget targets[] = {
        {"WM/AlbumTitle", d_album, TAG_TEXT_MAX},
        {"WM/Genre", d_genre, TAG_GENRE_MAX},
        {"WM/TrackNumber", d_track, TAG_TRACK_MAX},
        {"WM/Year", d_year, TAG_YEAR_MAX},
    };
    for (const TextTarget& target : targets) {
        if (!name_begins_with(n, name_length, target.name)) continue;
        narrow_in_place(value.get(), value_size);
        memcpy_crop(target.buffer, value.get(), target.limit);
        *found = true;
        if (is_track) {
            d_track_number = atoi(d_track);
            snprintf(d_track, sizeof(d_track), "%02d", d_track_number);
        }
        break;
    }
    return true;
}

void TagProcessor::read_asf_picture(const unsigned char* value, size_t size) {
    if (size < PICTURE_MIME_AT) return;
    const uint64_t picture_size = ReadLE32(value + PICTURE_LENGTH_AT);
    if (picture_size >= size) return;
    // The picture bytes close the value, so the texts end before them.
    const size_t texts_end = size - static_cast<size_t>(picture_size);
    if (texts_end < PICTURE_MIME_AT) return;
    size_t offset = PICTURE_MIME_AT;
    char mime[MIME_WORK_SIZE];
    scan_text(value, texts_end, &offset, mime, sizeof(mime));
    scan_text(value, texts_end, &offset, nullptr, 0);  // the description

    const long type = picture_type(mime);
    if (type == TAG_IMAGE_NONE) return;
    d_has_image = 1;
    d_image_type = type;
    if (d_process_image) WritePictureFile(type, value + offset, static_cast<size_t>(picture_size));
}
