/*
 * Turns the MIME text a tag gives its picture into an image type by comparing it, ignoring case,
 * with a small fixed table.
 */
#include "tags/picture_mime.h"

#include <strings.h>

#include <cstring>

#include "tags/tag_processor.h"

namespace {

struct MimeName {
    const char* text;
    long image_type;
};

constexpr MimeName MIME_NAMES[] = {
    {"image/jpeg", TAG_IMAGE_JPEG}, {"image/jpg", TAG_IMAGE_JPEG}, {"jpeg", TAG_IMAGE_JPEG},
    {"jpg", TAG_IMAGE_JPEG},        {"image/png", TAG_IMAGE_PNG},  {"png", TAG_IMAGE_PNG},
};

}  // namespace

long image_type_of_mime(const char* mime, size_t length) {
    const void* end = memchr(mime, 0, length);
    if (end) length = static_cast<size_t>(static_cast<const char*>(end) - mime);
    for (const MimeName& name : MIME_NAMES) {
        // The lengths must match because strncasecmp over `length` characters alone would accept a
        // prefix, such as "jp" for "jpeg".
        if (strlen(name.text) == length && strncasecmp(mime, name.text, length) == 0)
            return name.image_type;
    }
    return TAG_IMAGE_NONE;
}
