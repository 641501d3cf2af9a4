// The built-in ID3 reader's picture side: the first APIC (ID3v2.2: PIC) frame
// of the ID3v2 tag, decoded as the song's cover art.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/cascade_file.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/coverart.h"
#include "tags/id3/id3_chunk.h"
#include "tags/id3/id3_format.h"
#include "tags/id3/id3_parse.h"
#include "tags/id3/id3v2_frame_data.h"
#include "tags/stream_window.h"

namespace {

// ID3v2.2's PIC names its picture format in three letters, not a MIME type.
constexpr unsigned long V22_FORMAT_SIZE = 3;
constexpr unsigned char PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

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

// Decodes the picture bytes: a PNG by its signature, anything else as JPEG.
int load_picture(const unsigned char* bytes, unsigned long size, CascadePixels* target) {
    if (size >= sizeof(PNG_SIGNATURE) && memcmp(bytes, PNG_SIGNATURE, sizeof(PNG_SIGNATURE)) == 0)
        return target->CreateFromPng(bytes, size) ? 1 : 0;
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(bytes, size)) {
        LIRAVA_LOG(tags_domain, LOG_ALWAYS, "Embedded artwork failed to create a memory stream.\n");
        return 0;
    }
    return LiravaCoverArt::load_jpg(&stream, target) ? 1 : 0;
}

// Decodes the picture of an APIC frame body `data` of `size` bytes (encoding
// byte, MIME type, picture type byte, description, picture), or of a v2.2 PIC
// frame body (the same with a 3-letter format for the MIME type).
int load_frame_picture(const unsigned char* data, unsigned long size, bool v22,
                       CascadePixels* target) {
    if (size < 2) return 0;
    const unsigned char encoding = data[0];
    const unsigned long type_end = v22 ? (1 + V22_FORMAT_SIZE < size ? 1 + V22_FORMAT_SIZE : 0)
                                       : past_text(data, 1, size, false);
    if (type_end == 0 || type_end >= size) return 0;
    LIRAVA_LOG(tags_domain, 4, "Found embedded picture type: %.*s\n",
               static_cast<int>(type_end - 1), data + 1);
    LIRAVA_LOG(tags_domain, 4, "     type = 0x%x:\n", data[type_end]);
    const bool wide = encoding == ID3_ENCODING_UTF16 || encoding == ID3_ENCODING_UTF16BE;
    const unsigned long picture_at = past_text(data, type_end + 1, size, wide);
    if (picture_at == 0) return 0;
    const unsigned long picture_size = size - picture_at;
    LIRAVA_LOG(tags_domain, 4, "     pic_size = %lu:\n", picture_size);
    return load_picture(data + picture_at, picture_size, target);
}

}  // namespace

int LiravaID3::get_apic_tag(const unsigned char* frames, const _obj_info* info, unsigned long size,
                            CascadePixels* picture, int major_version) {
    if (!frames || !picture) return 0;
    if (size > ID3V2_MAX_TAG_SIZE) size = ID3V2_MAX_TAG_SIZE;
    unsigned long pos = 0;
    Id3Frame frame;
    std::vector<unsigned char> scratch;
    while (next_id3_frame(frames, size, &pos, major_version, &frame)) {
        const bool v22 = strcmp(frame.id, "PIC") == 0;
        if (!v22 && strcmp(frame.id, "APIC") != 0) continue;
        const unsigned char* data = nullptr;
        unsigned long data_size = 0;
        if (!id3_frame_data(frame, major_version, &scratch, &data, &data_size)) continue;
        return load_frame_picture(data, data_size, v22, picture);
    }
    return 0;
}

int LiravaID3::get_id3_artwork(const _obj_info* info, CascadePixels* picture) {
    if (!info || !info->path || !picture) return 0;
    const std::string path = info->path.str();
    CascadeFileStream file;
    uint64_t tag_offset = 0, tag_size = 0;
    if (!file.Open(path.c_str()) || !find_id3v2_tag(&file, &tag_offset, &tag_size)) return 0;
    StreamWindow stream(&file, tag_offset, tag_size);
    int major_version = 0;
    if (header(&stream, &major_version) != 0) return 0;
    unsigned long size = 0;
    unsigned char* frames = read_v2_frames(&stream, path.c_str(), &size);
    if (!frames) return 0;
    int loaded = get_apic_tag(frames, info, size, picture, major_version);
    free(frames);
    return loaded;
}
