// Decoding a Vorbis comment's picture field.

#include "tags/ogg/vorbis_picture.h"

#include <cstring>

#include "tags/byte_order.h"
#include "tags/picture_mime.h"
#include "tags/tag_processor.h"

namespace {

// Decodes base64 text to a PICTURE block and finds the image inside it. The type check needs only
// the block's start, so it also serves a field cut short at scan time, while parse_flac_picture
// builds on it and walks the remaining fields to the data. Sizes come from the file, so each is
// compared with the bytes left before it is used.
constexpr size_t MIME_SIZE_AT = 4, MIME_AT = 8;
// Width, height, depth and colour count between the description and the
// data's size.
constexpr size_t PICTURE_NUMBERS_SIZE = 16;

// The 6-bit value of a base64 character; -1 outside the alphabet.
int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void base64_decode(const unsigned char* text, size_t size, std::vector<unsigned char>* out) {
    out->clear();
    out->reserve(size / 4 * 3 + 3);
    uint32_t bits = 0;
    unsigned count = 0;
    for (size_t i = 0; i < size && text[i] != '='; ++i) {
        int value = base64_value(text[i]);
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        // Four characters carry 24 bits, which make three bytes.
        if (++count == 4) {
            out->push_back(static_cast<unsigned char>(bits >> 16));
            out->push_back(static_cast<unsigned char>(bits >> 8));
            out->push_back(static_cast<unsigned char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two leftover characters hold 12 bits, giving one byte after dropping 4; three hold 18,
    // giving two. "TWE=" yields 77 and 97. A single leftover character has too few bits for a byte
    // and is dropped.
    if (count >= 2) out->push_back(static_cast<unsigned char>(bits >> (count == 2 ? 4 : 10)));
    if (count == 3) out->push_back(static_cast<unsigned char>(bits >> 2));
}

long flac_picture_type(const unsigned char* block, size_t size) {
    if (size < MIME_AT) return TAG_IMAGE_NONE;
    uint32_t mime_size = read_be32(block + MIME_SIZE_AT);
    // The size check above keeps this subtraction from wrapping.
    if (mime_size > size - MIME_AT) return TAG_IMAGE_NONE;
    return image_type_of_mime(reinterpret_cast<const char*>(block + MIME_AT), mime_size);
}

bool parse_flac_picture(const unsigned char* block, size_t size, FlacPicture* picture) {
    long type = flac_picture_type(block, size);
    if (type == TAG_IMAGE_NONE) return false;
    // The type check has proved that the MIME type fits, so `pos` is at most `size`; the checks
    // below keep it so, and `size - pos` cannot wrap.
    size_t pos = MIME_AT + read_be32(block + MIME_SIZE_AT);
    if (4 > size - pos) return false;
    uint32_t description_size = read_be32(block + pos);
    pos += 4;
    if (description_size > size - pos) return false;
    pos += description_size;
    // The extra 4 covers the data size field read next.
    if (PICTURE_NUMBERS_SIZE + 4 > size - pos) return false;
    pos += PICTURE_NUMBERS_SIZE;
    uint32_t data_size = read_be32(block + pos);
    pos += 4;
    picture->image_type = type;
    picture->data_at = pos;
    // A block that ends early keeps the data it has; with none left, the result is false.
    picture->data_size = data_size < size - pos ? data_size : size - pos;
    return picture->data_size > 0;
}
