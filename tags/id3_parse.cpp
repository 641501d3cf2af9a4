// The built-in ID3 reader's file side: finding the ID3v2 tag, reading it into
// one buffer no larger than the file holds, and falling back to the ID3v1 tag
// at the end of the file when the ID3v2 tag gave too little.

#include "tags/id3_parse.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "app/debug.h"
#include "tags/id3_format.h"
#include "tags/tag_text.h"

namespace {

// An ID3v2 tag with this many of its seven text frames is complete enough that
// the ID3v1 tag is not read.
constexpr int ENOUGH_V2_FRAMES = 5;

constexpr const char* UNKNOWN_GENRE = "Unknown";

// The file's size in bytes; 0 when it is unknown, which reads no tag.
unsigned long file_length(FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<unsigned long>(st.st_size);
}

// Reads the ID3v2 tag whose "ID3" and major version `file` has just passed;
// returns the number of text frames used. The claimed size is cut to what the
// file holds after the header and to ID3V2_MAX_TAG_SIZE.
int read_v2_tag(FILE* file, unsigned long file_size, const char* path, _obj_info* info) {
    unsigned char rest[ID3V2_HEADER_REST_SIZE];
    if (fread(rest, 1, sizeof(rest), file) != sizeof(rest)) return 0;
    unsigned long size = id3_syncsafe32(rest + ID3V2_SIZE_OFFSET_IN_REST);

    off_t start = ftello(file);
    if (start < 0 || static_cast<unsigned long>(start) >= file_size) return 0;
    unsigned long available = file_size - static_cast<unsigned long>(start);
    if (size > available) {
        LIRAVA_LOG(4, "find_id3: tag of %lu bytes cut short by the end of %s\n", size, path);
        size = available;
    }
    if (size > ID3V2_MAX_TAG_SIZE) {
        LIRAVA_LOG(4, "find_id3: reading only the first %lu bytes of the tag of %s\n",
                   ID3V2_MAX_TAG_SIZE, path);
        size = ID3V2_MAX_TAG_SIZE;
    }
    if (size == 0) return 0;

    unsigned char* frames = static_cast<unsigned char*>(malloc(size));
    if (!frames) {
        printf("find_id3: Unable to allocate %lu bytes for the tag of %s\n", size, path);
        return 0;
    }
    // The file may have shrunk since its size was taken: parse what arrived.
    unsigned long got = fread(frames, 1, size, file);
    int used = LiravaID3::parse_v2_tag(frames, info, got);
    free(frames);
    return used;
}

// Reads the last ID3V1_TAG_SIZE bytes of the file into `info` when they are
// an ID3v1 tag; false when there is none (or the file is too short for one).
bool read_v1_tag(FILE* file, unsigned long file_size, _obj_info* info) {
    if (file_size < ID3V1_TAG_SIZE) return false;
    if (fseeko(file, static_cast<off_t>(file_size - ID3V1_TAG_SIZE), SEEK_SET) != 0) return false;
    unsigned char tag[ID3V1_TAG_SIZE];
    if (fread(tag, 1, sizeof(tag), file) != sizeof(tag)) return false;
    if (memcmp(tag, "TAG", 3) != 0) return false;
    LiravaID3::parse_v1_tag(tag, info);
    return true;
}

}  // namespace

int LiravaID3::header(FILE* file) {
    unsigned char window[4];
    if (fread(window, 1, sizeof(window), file) != sizeof(window)) return -1;
    for (long offset = 0;; ++offset) {
        if (memcmp(window, "ID3", 3) == 0) return 0;
        if (offset == ID3V2_MAX_HEADER_OFFSET) return -1;
        int next = fgetc(file);
        if (next == EOF) return -1;
        memmove(window, window + 1, sizeof(window) - 1);
        window[sizeof(window) - 1] = static_cast<unsigned char>(next);
    }
}

int LiravaID3::find_id3(char* path, _obj_info* info) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        printf("find_id3: Unable to open file %s\n", path);
        return 0;
    }
    unsigned long file_size = file_length(file);
    int count = 0;
    if (header(file) == 0) count = read_v2_tag(file, file_size, path, info);
    if (count < ENOUGH_V2_FRAMES) {
        printf("Locating ID3v1 tag for %s...\n", path);
        if (read_v1_tag(file, file_size, info)) count = 1;
    }
    fclose(file);

    if (!info->genre || !*info->genre) {
        char* unknown = pool_text(UNKNOWN_GENRE);
        if (unknown) info->genre = unknown;
    }
    return count != 0;
}
