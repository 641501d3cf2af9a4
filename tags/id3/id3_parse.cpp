// The built-in ID3 reader's file side: finding the ID3v2 tag, reading it into
// one buffer no larger than the file holds, and falling back to the ID3v1 tag
// at the end of the file when the ID3v2 tag gave too little.

#include "tags/id3/id3_parse.h"

#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "platform/core/cascade_file.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/id3/id3_format.h"
#include "tags/id3/id3v2_frame_data.h"
#include "tags/mpeg/mp3_info.h"
#include "tags/tag_text.h"

namespace {

// An ID3v2 tag with this many of its seven text frames is complete enough that
// the ID3v1 tag is not read.
constexpr int ENOUGH_V2_FRAMES = 5;

// The bytes header() looks at: "ID3" and the major version at offsets up to
// ID3V2_MAX_HEADER_OFFSET.
constexpr size_t HEADER_WINDOW = ID3V2_MAX_HEADER_OFFSET + 4;

constexpr const char* UNKNOWN_GENRE = "Unknown";

// Reads the ID3v2 tag of `major_version` whose "ID3" and major version
// `stream` has just passed; returns the number of text frames used.
int read_v2_tag(CascadeStream* stream, const char* path, _obj_info* info, int major_version) {
    unsigned long size = 0;
    unsigned char* frames = LiravaID3::read_v2_frames(stream, path, &size);
    if (!frames) return 0;
    int used = LiravaID3::parse_v2_tag(frames, info, size, major_version);
    free(frames);
    return used;
}

// Reads the last ID3V1_TAG_SIZE bytes of the stream into `info` when they are
// an ID3v1 tag; false when there is none (or the stream is too short for one).
bool read_v1_tag(CascadeStream* stream, _obj_info* info) {
    uint64_t length = stream->GetLength();
    if (length < ID3V1_TAG_SIZE || !stream->Seek(length - ID3V1_TAG_SIZE)) return false;
    unsigned char tag[ID3V1_TAG_SIZE];
    if (stream->Read(tag, sizeof(tag)) != sizeof(tag)) return false;
    if (memcmp(tag, "TAG", 3) != 0) return false;
    LiravaID3::parse_v1_tag(tag, info);
    return true;
}

}  // namespace

unsigned char* LiravaID3::read_v2_frames(CascadeStream* stream, const char* path,
                                         unsigned long* got) {
    *got = 0;
    // The major version byte that the caller has just passed, then the rest
    // of the header.
    uint64_t after_version = stream->GetPosition();
    unsigned char header[1 + ID3V2_HEADER_REST_SIZE];
    if (after_version == 0 || !stream->Seek(after_version - 1) ||
        stream->Read(header, sizeof(header)) != sizeof(header))
        return nullptr;
    const int major_version = header[0];
    const unsigned char flags = header[2];
    unsigned long size = id3_syncsafe32(header + 1 + ID3V2_SIZE_OFFSET_IN_REST);
    if (major_version == ID3V2_2 && (flags & ID3V2_TAG_EXTENDED_HEADER)) {
        LIRAVA_LOG(tags_domain, 4, "find_id3: the ID3v2.2 tag of %s is compressed\n", path);
        return nullptr;
    }

    uint64_t start = stream->GetPosition();
    uint64_t length = stream->GetLength();
    if (start >= length) return nullptr;
    uint64_t available = length - start;
    if (size > available) {
        LIRAVA_LOG(tags_domain, 4, "find_id3: tag of %lu bytes cut short by the end of %s\n", size,
                   path);
        size = static_cast<unsigned long>(available);
    }
    if (size > ID3V2_MAX_TAG_SIZE) {
        LIRAVA_LOG(tags_domain, 4, "find_id3: reading only the first %lu bytes of the tag of %s\n",
                   ID3V2_MAX_TAG_SIZE, path);
        size = ID3V2_MAX_TAG_SIZE;
    }
    if (size == 0) return nullptr;

    unsigned char* frames = static_cast<unsigned char*>(malloc(size));
    if (!frames) {
        LIRAVA_LOG(tags_domain, LOG_ALWAYS,
                   "find_id3: Unable to allocate %lu bytes for the tag of %s\n", size, path);
        return nullptr;
    }
    // The file may have shrunk since its size was taken: keep what arrived.
    unsigned long read = stream->Read(frames, size);
    *got = prepare_v2_frames(frames, read, major_version, flags);
    return frames;
}

unsigned long LiravaID3::prepare_v2_frames(unsigned char* tag, unsigned long size,
                                           int major_version, unsigned char flags) {
    const bool unsynchronised = (flags & ID3V2_TAG_UNSYNCHRONISED) != 0;
    // Before ID3v2.4 the whole tag is unsynchronised, the extended header and
    // the frame headers too; from v2.4 on each frame is, within its size.
    if (unsynchronised && major_version < ID3V2_SYNCSAFE_FRAMES_VERSION)
        size = id3_resynchronise(tag, size);

    if (major_version > ID3V2_2 && (flags & ID3V2_TAG_EXTENDED_HEADER)) {
        if (ID3V23_EXTENDED_SIZE_BYTES > size) return 0;
        // v2.3 counts the bytes after the size; v2.4 the whole extended header.
        unsigned long skipped =
            major_version < ID3V2_SYNCSAFE_FRAMES_VERSION ? read_be32(tag) : id3_syncsafe32(tag);
        if (major_version < ID3V2_SYNCSAFE_FRAMES_VERSION) {
            if (skipped > size - ID3V23_EXTENDED_SIZE_BYTES) return 0;
            skipped += ID3V23_EXTENDED_SIZE_BYTES;
        }
        if (skipped > size) return 0;
        memmove(tag, tag + skipped, size - skipped);
        size -= skipped;
    }

    if (unsynchronised && major_version >= ID3V2_SYNCSAFE_FRAMES_VERSION) {
        // The tag's flag stands for every frame's: mark each as unsynchronised.
        unsigned long pos = 0;
        Id3Frame frame;
        for (;;) {
            unsigned long header_at = pos;
            if (!next_id3_frame(tag, size, &pos, major_version, &frame)) break;
            tag[header_at + ID3V2_FRAME_FORMAT_FLAGS_OFFSET] |= ID3V24_FRAME_UNSYNCHRONISED;
        }
    }
    return size;
}

int LiravaID3::header(CascadeStream* stream, int* major_version) {
    unsigned char window[HEADER_WINDOW];
    uint64_t start = stream->GetPosition();
    size_t got = stream->Read(window, sizeof(window));
    for (size_t offset = 0; offset + 4 <= got; ++offset) {
        if (memcmp(window + offset, "ID3", 3) != 0) continue;
        if (major_version) *major_version = window[offset + 3];
        return stream->Seek(start + offset + 4) ? 0 : -1;
    }
    return -1;
}

int LiravaID3::header(FILE* file) {
    off_t start = ftello(file);
    unsigned char window[HEADER_WINDOW];
    size_t got = start < 0 ? 0 : fread(window, 1, sizeof(window), file);
    CascadeMemoryStream stream;
    stream.AttachMemory(window, got);
    if (header(&stream) != 0) return -1;
    return fseeko(file, start + static_cast<off_t>(stream.GetPosition()), SEEK_SET) == 0 ? 0 : -1;
}

int LiravaID3::read_tags(CascadeStream* stream, const char* path, _obj_info* info) {
    int count = 0;
    int major_version = 0;
    if (header(stream, &major_version) == 0) count = read_v2_tag(stream, path, info, major_version);
    if (count < ENOUGH_V2_FRAMES) {
        LIRAVA_LOG(tags_domain, LOG_ALWAYS, "Locating ID3v1 tag for %s...\n", path);
        if (read_v1_tag(stream, info)) count = 1;
    }
    if (!info->genre || !*info->genre) {
        char* unknown = pool_text(UNKNOWN_GENRE);
        if (unknown) info->genre = unknown;
    }
    // The audio's own length wins over a TLEN frame, which taggers copy
    // from elsewhere and seldom correct.
    Mp3Info audio{};
    if (read_mp3_info(stream, &audio)) info->duration = audio.duration_ms;
    return count != 0;
}

int LiravaID3::find_id3(char* path, _obj_info* info) {
    CascadeFileStream stream;
    if (!stream.Open(path)) {
        LIRAVA_LOG(tags_domain, LOG_ALWAYS, "find_id3: Unable to open file %s\n", path);
        return 0;
    }
    return read_tags(&stream, path, info);
}
