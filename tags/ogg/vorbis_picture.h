#pragma once
// METADATA_BLOCK_PICTURE, the picture of a Vorbis comment: base64 of a FLAC
// PICTURE block (type, MIME type, description, four numbers, the data).

#include <cstddef>
#include <cstdint>
#include <vector>

// The comment key, "=" included.
constexpr const char* VORBIS_PICTURE_KEY = "METADATA_BLOCK_PICTURE=";
constexpr size_t VORBIS_PICTURE_KEY_SIZE = 23;

// Decodes base64 `text` of `size` bytes into `out` (replaced), stopping at
// the first "=" or at the end; characters outside the alphabet are skipped.
void base64_decode(const unsigned char* text, size_t size, std::vector<unsigned char>* out);

// Where the picture lies in a PICTURE block of `size` bytes.
struct FlacPicture {
    long image_type;   // TAG_IMAGE_JPEG or TAG_IMAGE_PNG
    size_t data_at;    // in the block
    size_t data_size;  // cut to what the block holds
};

// The picture's type from the block's MIME type (image/jpeg, image/jpg,
// image/png, any case); TAG_IMAGE_NONE for another type or a block too short
// to hold the MIME type. Reads only the first bytes, so a block cut short
// still tells its type.
long flac_picture_type(const unsigned char* block, size_t size);

// Parses a whole PICTURE block; false for a type that is neither JPEG nor
// PNG, or fields that run past `size`.
bool parse_flac_picture(const unsigned char* block, size_t size, FlacPicture* picture);
