// The built-in ID3 reader's picture side: the first APIC frame of the ID3v2
// tag, decoded as the song's cover art.

#include <cstdlib>
#include <cstring>

#include "app/debug.h"
#include "platform/cascade_file.h"
#include "platform/cascade_memory_stream.h"
#include "tags/coverart.h"
#include "tags/id3_format.h"
#include "tags/id3_parse.h"

namespace {

// APIC text encodings whose texts end with two zero bytes (UTF-16).
constexpr unsigned char ENCODING_UTF16 = 1;
constexpr unsigned char ENCODING_UTF16BE = 2;

// The offset just past the text that starts at `pos` in `size` bytes and ends
// with one zero byte, or with two on a 2-byte boundary when `wide`; 0 when the
// text does not end inside them.
unsigned long past_text(const unsigned char* data, unsigned long pos, unsigned long size,
                        bool wide) {
    if (!wide) {
        const void* nul = pos < size ? memchr(data + pos, 0, size - pos) : nullptr;
        return nul ? static_cast<unsigned long>(static_cast<const unsigned char*>(nul) - data) + 1
                   : 0;
    }
    for (unsigned long at = pos; at + 2 <= size; at += 2)
        if (data[at] == 0 && data[at + 1] == 0) return at + 2;
    return 0;
}

// Decodes the picture of the APIC frame body `data` of `size` bytes: encoding
// byte, MIME type, picture type byte, description, picture.
int load_apic_picture(const unsigned char* data, unsigned long size, CascadePixels* target) {
    if (size < 2) return 0;
    const unsigned char encoding = data[0];
    const unsigned long mime_end = past_text(data, 1, size, false);
    if (mime_end == 0 || mime_end >= size) return 0;
    LIRAVA_LOG(4, "Found embedded picture type: %s\n", reinterpret_cast<const char*>(data + 1));
    LIRAVA_LOG(4, "     type = 0x%x:\n", data[mime_end]);
    const bool wide = encoding == ENCODING_UTF16 || encoding == ENCODING_UTF16BE;
    const unsigned long description = mime_end + 1;
    const unsigned long picture_at = past_text(data, description, size, wide);
    if (picture_at == 0) return 0;
    // Only the bytes of a narrow description are a printable text.
    if (!wide)
        LIRAVA_LOG(4, "     desc = %s:\n", reinterpret_cast<const char*>(data + description));
    const unsigned long picture_size = size - picture_at;
    LIRAVA_LOG(4, "     pic_size = %lu:\n", picture_size);

    CascadeMemoryStream stream;
    if (!stream.AttachMemory(data + picture_at, picture_size)) {
        printf("Embedded artwork failed to create a memory stream.\n");
        fflush(stdout);
        return 0;
    }
    return LiravaCoverArt::load_jpg(&stream, target) ? 1 : 0;
}

}  // namespace

int LiravaID3::get_apic_tag(const unsigned char* frames, const _obj_info* info, unsigned long size,
                            CascadePixels* picture, int major_version) {
    if (!frames || !picture) return 0;
    if (size > ID3V2_MAX_TAG_SIZE) size = ID3V2_MAX_TAG_SIZE;
    unsigned long pos = 0;
    Id3Frame frame;
    while (next_id3_frame(frames, size, &pos, major_version, &frame)) {
        if (frame.size > 1 && memcmp(frame.id, "APIC", ID3V2_FRAME_ID_SIZE) == 0)
            return load_apic_picture(frame.data, frame.size, picture);
    }
    return 0;
}

int LiravaID3::get_id3_artwork(const _obj_info* info, CascadePixels* picture) {
    if (!info || !info->path || !picture) return 0;
    CascadeFileStream stream;
    if (!stream.Open(info->path)) return 0;
    int major_version = 0;
    if (header(&stream, &major_version) != 0) return 0;
    unsigned long size = 0;
    unsigned char* frames = read_v2_frames(&stream, info->path, &size);
    if (!frames) return 0;
    int loaded = get_apic_tag(frames, info, size, picture, major_version);
    free(frames);
    return loaded;
}
