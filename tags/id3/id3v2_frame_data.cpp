// The ID3v2 frame walk and what each frame's data needs before it is read:
// v2.2's short headers, unsynchronisation, flag bytes, text encodings.

#include "tags/id3/id3v2_frame_data.h"

#include <cstring>

#include "platform/core/utf8_text.h"

namespace {

// ID3v2.2 frames the reader uses, by their later names.
struct V22Name {
    char v22[ID3V22_FRAME_ID_SIZE + 1];
    char v23[ID3V2_FRAME_ID_SIZE + 1];
};
constexpr V22Name V22_NAMES[] = {
    {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TAL", "TALB"}, {"TRK", "TRCK"},
    {"TYE", "TYER"}, {"TCO", "TCON"}, {"TLE", "TLEN"},
};

void name_v22_frame(const unsigned char* id, char* name) {
    for (const V22Name& known : V22_NAMES) {
        if (memcmp(id, known.v22, ID3V22_FRAME_ID_SIZE) == 0) {
            memcpy(name, known.v23, ID3V2_FRAME_ID_SIZE + 1);
            return;
        }
    }
    // An id outside the table keeps its three letters, so a picture frame reaches the callers as
    // "PIC", the name they compare with.
    memcpy(name, id, ID3V22_FRAME_ID_SIZE);
    name[ID3V22_FRAME_ID_SIZE] = '\0';
}

// Steps `*data` and `*size` past `count` leading bytes; false when there are
// not that many.
bool skip_leading(const unsigned char** data, unsigned long* size, unsigned long count) {
    if (count > *size) return false;
    *data += count;
    *size -= count;
    return true;
}

}  // namespace

// Reads the header at *pos and moves *pos past the frame's data only on success. On false,
// overruns tells a frame cut off by the buffer's end from an ordinary end of the walk, and
// frame->data must not be used.
bool next_id3_frame(const unsigned char* frames, unsigned long size, unsigned long* pos,
                    int major_version, Id3Frame* frame) {
    frame->overruns = false;
    const bool v22 = major_version == ID3V2_2;
    const size_t header_size = v22 ? ID3V22_FRAME_HEADER_SIZE : ID3V2_FRAME_HEADER_SIZE;
    // Needs *pos <= size, or the unsigned subtraction wraps. A walk that starts at 0 keeps this,
    // since *pos only moves to the end of a frame that fits.
    if (header_size > size - *pos) return false;
    const unsigned char* header = frames + *pos;
    if (!id3_starts_frame_id(header[0])) return false;
    unsigned long frame_size = 0;
    if (v22) {
        name_v22_frame(header, frame->id);
        frame_size = read_be24(header + ID3V22_FRAME_ID_SIZE);
        frame->format_flags = 0;
    } else {
        memcpy(frame->id, header, ID3V2_FRAME_ID_SIZE);
        frame->id[ID3V2_FRAME_ID_SIZE] = '\0';
        frame_size = id3_frame_size(header + ID3V2_FRAME_SIZE_OFFSET, major_version);
        frame->format_flags = header[ID3V2_FRAME_FORMAT_FLAGS_OFFSET];
    }
    unsigned long data_pos = *pos + header_size;
    frame->size = frame_size;
    // Compares with the bytes left instead of adding, so a huge size cannot wrap around. With size
    // 100 and data_pos 90, a frame of 10 bytes fits exactly and one of 11 overruns. The size is
    // stored before this check so that the caller can log it.
    if (frame_size > size - data_pos) {
        frame->overruns = true;
        return false;
    }
    frame->data = frames + data_pos;
    *pos = data_pos + frame_size;
    return true;
}

unsigned long id3_resynchronise(unsigned char* bytes, unsigned long size) {
    unsigned long kept = 0;
    for (unsigned long i = 0; i < size; ++i) {
        // Works in place because kept never passes i, so no unread byte is overwritten. Only one
        // zero is dropped after each 0xFF: FF 00 00 E0 becomes FF 00 E0, and 3 is returned. A 0xFF
        // in the last position is kept as it is.
        bytes[kept++] = bytes[i];
        if (bytes[i] == 0xff && i + 1 < size && bytes[i + 1] == 0) ++i;
    }
    return kept;
}

bool id3_frame_data(const Id3Frame& frame, int major_version, std::vector<unsigned char>* scratch,
                    const unsigned char** data, unsigned long* size) {
    *data = frame.data;
    *size = frame.size;
    const unsigned char flags = frame.format_flags;
    // ID3v2.2 frame headers carry no flag bytes, so the data is used as it stands.
    if (major_version == ID3V2_2) return true;
    if (major_version < ID3V2_SYNCSAFE_FRAMES_VERSION) {
        if (flags & (ID3V23_FRAME_COMPRESSED | ID3V23_FRAME_ENCRYPTED)) return false;
        return !(flags & ID3V23_FRAME_GROUPED) || skip_leading(data, size, ID3V2_GROUP_ID_SIZE);
    }
    if (flags & (ID3V24_FRAME_COMPRESSED | ID3V24_FRAME_ENCRYPTED)) return false;
    if ((flags & ID3V24_FRAME_GROUPED) && !skip_leading(data, size, ID3V2_GROUP_ID_SIZE))
        return false;
    if ((flags & ID3V24_FRAME_DATA_LENGTH) && !skip_leading(data, size, ID3V24_DATA_LENGTH_SIZE))
        return false;
    if (flags & ID3V24_FRAME_UNSYNCHRONISED) {
        // The frames buffer is const, so the bytes are restored in a copy. *data then points into
        // *scratch and holds only until the next unsynchronised frame reuses it.
        scratch->assign(*data, *data + *size);
        *size = id3_resynchronise(scratch->data(), *size);
        *data = scratch->data();
    }
    return true;
}

std::string id3_text(unsigned char encoding, const unsigned char* bytes, unsigned long size) {
    switch (encoding) {
        case ID3_ENCODING_LATIN1: return utf8_from_latin1(bytes, size);
        case ID3_ENCODING_UTF16: return utf8_from_utf16(bytes, size, Utf16Order::LITTLE);
        case ID3_ENCODING_UTF16BE: return utf8_from_utf16(bytes, size, Utf16Order::BIG);
        case ID3_ENCODING_UTF8: return utf8_validated(reinterpret_cast<const char*>(bytes), size);
        default: return std::string();
    }
}
