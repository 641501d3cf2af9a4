#pragma once
// The picture formats the cover-art loaders decode, named by the MIME type a
// tag gives its picture.

#include <cstddef>

// TAG_IMAGE_JPEG or TAG_IMAGE_PNG for the MIME type in the first `length`
// bytes of `mime` ("image/jpeg", "image/jpg", "image/png" or the bare
// "jpeg", "jpg", "png", in any case); the text ends at its first NUL, if any.
// TAG_IMAGE_NONE for any other type.
long image_type_of_mime(const char* mime, size_t length);
