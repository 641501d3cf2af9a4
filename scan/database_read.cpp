// Reading the song database back into the library. Nothing in the file is
// trusted: each data block is at most 7 * 65535 + 2 bytes by construction of
// its 16-bit lengths, each text must end where its length says, and the
// header's record count only bounds the loop, which ends at the end of the
// file. A damaged record costs only itself.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/debug.h"
#include "library/library_text.h"
#include "scan/db_format.h"
#include "scan/scan.h"

namespace {

// Cover-art file names of the old format's seventh text; the index + 1 is the
// record's cover-art field.
constexpr const char* OLD_COVER_ART_NAMES[] = {"cover.jpg", "folder.jpg", "cover.thm",
                                               "folder.thm"};

// A data block read from the file, grown as records need.
struct BlockBuffer {
    unsigned char* bytes = nullptr;
    size_t capacity = 0;
    ~BlockBuffer() { free(bytes); }

    // False when memory runs out.
    bool reserve(size_t size) {
        if (size <= capacity) return true;
        auto* grown = static_cast<unsigned char*>(realloc(bytes, size));
        if (!grown) return false;
        bytes = grown;
        capacity = size;
        return true;
    }
};

// Where each text of a record starts in its block; false when a text does not
// end with a NUL where its length says.
bool locate_texts(const unsigned char* block, const size_t* lengths, const unsigned char** texts) {
    size_t position = 0;
    for (int i = 0; i < DB_TEXT_COUNT; ++i) {
        texts[i] = nullptr;
        if (lengths[i] == 0) continue;
        if (block[position + lengths[i] - 1] != '\0') return false;
        texts[i] = block + position;
        position += lengths[i];
    }
    return true;
}

// The cover-art field (1..4) named by an old-format text, or 0.
uint32_t old_cover_art_field(const char* name) {
    for (size_t i = 0; i < sizeof(OLD_COVER_ART_NAMES) / sizeof(OLD_COVER_ART_NAMES[0]); ++i)
        if (strstr(name, OLD_COVER_ART_NAMES[i])) return static_cast<uint32_t>(i + 1);
    return 0;
}

// Copies the stored record into the live one, without `tree_bit`: filing the
// record sets it again.
void adopt(_obj_info* live, const _obj_info& stored, uint32_t tree_bit) {
    *live = stored;
    live->flags &= ~tree_bit;
}

}  // namespace

int LiravaScan::read_database(char* path, LiravaQueue* queue) {
    LIRAVA_LOG(2, "Reading database file\n");
    if (!path) {
        printf("read_database: no database path is set\n");
        return 0;
    }
    FILE* file = fopen(path, "rb");
    if (!file) {
        printf("Failed to open %s, does it exist?\n", path);
        report_system_error("Lirava");
        return 0;
    }
    // A file too short for a header has version 0, which no reader accepts.
    _db_header header{0, 0};
    unsigned char bytes[DB_HEADER_SIZE];
    if (fread(bytes, sizeof(bytes), 1, file) == 1) {
        header.version = get_le32(bytes);
        header.count = get_le32(bytes + 4);
    } else {
        printf("read_database: %s is too short for a database header\n", path);
    }
    printf("found version %ld database file with %u records\n", static_cast<long>(header.version),
           header.count);

    int result = 0;
    if (header.version == DB_VERSION || header.version == DB_VERSION_0_3)
        result = read_database_1(file, &header, queue);
    else
        printf("read_database: Unknown version 0x%x\n", header.version);
    fclose(file);
    LIRAVA_LOG(2, "Finished reading datbase file\n");
    return result;
}

int LiravaScan::read_database_1(FILE* file, _db_header* header, LiravaQueue* queue) {
    char* empty = pool_text("");
    bool old_format = header->version == DB_VERSION_0_3;
    BlockBuffer block;

    for (uint32_t number = 0; number < header->count; ++number) {
        if (d_host->scan_aborted()) {
            LIRAVA_LOG(4, "read_database: Exiting...\n");
            return 0;
        }
        LIRAVA_LOG(6, "read_database: Reading record %u\n", number);
        unsigned char fixed[DB_RECORD_FIXED_SIZE];
        if (fread(fixed, sizeof(fixed), 1, file) != 1) {
            printf("Failed trying to read record # %u\n", number);
            return 1;
        }
        size_t lengths[DB_TEXT_COUNT];
        size_t block_size = DB_BLOCK_TRAILER;
        for (int i = 0; i < DB_TEXT_COUNT; ++i) {
            lengths[i] = get_le16(fixed + DB_OFFSET_LENGTHS + 2 * i);
            block_size += lengths[i];
        }
        if (!block.reserve(block_size)) {
            printf("read_database: Memory allocation failure.\n");
            return 0;
        }
        if (fread(block.bytes, block_size, 1, file) != 1) {
            printf("read_database: Failed to read full record (%zu).\n", block_size);
            return 1;
        }
        if (db_checksum(block.bytes, block_size) != get_le32(fixed + DB_OFFSET_CHECKSUM)) {
            printf("read_database: Checksum mismatach.\n");
            continue;
        }
        const unsigned char* texts[DB_TEXT_COUNT];
        if (!locate_texts(block.bytes, lengths, texts)) {
            printf(
                "read_database: Record %u has a text that does not end where its length "
                "says, dropped.\n",
                number);
            continue;
        }
        auto text = [&](int i, char* absent) {
            return texts[i] ? pool_text(reinterpret_cast<const char*>(texts[i])) : absent;
        };

        _obj_info record{};
        record.flags = get_le32(fixed + DB_OFFSET_FLAGS);
        record.track = get_le32(fixed + DB_OFFSET_TRACK);
        record.duration = get_le32(fixed + DB_OFFSET_DURATION);
        record.artist = text(DB_TEXT_ARTIST, empty);
        record.album = text(DB_TEXT_ALBUM, empty);
        record.title = text(DB_TEXT_TITLE, empty);
        record.genre = text(DB_TEXT_GENRE, empty);
        record.year = text(DB_TEXT_YEAR, empty);
        record.path = text(DB_TEXT_PATH, nullptr);
        if (!old_format) {
            record.playlist = text(DB_TEXT_PLAYLIST, nullptr);
        } else if (const auto* art = reinterpret_cast<const char*>(texts[DB_TEXT_PLAYLIST])) {
            uint32_t field = old_cover_art_field(art);
            if (field)
                record.flags =
                    (record.flags & ~SONG_ART_FILE_MASK) | (field << SONG_ART_FILE_SHIFT);
            else
                printf("read_database: Unknown cover art type (%s)\n", art);
        }

        if (!record.path) continue;
        if (!validate_tags(&record, record.path)) continue;
        uint32_t stored = record.flags;
        if (!(stored & SONG_IN_TREE_MASK)) {
            LIRAVA_LOG(6, "read: NOT IN QUEUE: %s\n", record.path);
            continue;
        }
        _obj_info* live = queue->alloc_song_info(record.path);
        if (!live) {
            printf("Failed to allocate a song info record\n");
            return 1;
        }
        if ((stored & SONG_IN_LIBRARY) && !(live->flags & SONG_IN_LIBRARY)) {
            adopt(live, record, SONG_IN_LIBRARY);
            LIRAVA_LOG(7, "read: Adding %s to queue\n", record.path);
            queue->add_child_node(live, nullptr);
        }
        if (stored & SONG_IN_PLAYLIST) {
            if (record.playlist) {
                adopt(live, record, SONG_IN_PLAYLIST);
                LIRAVA_LOG(6, "read: Adding %s to playlist %s\n", record.path, record.playlist);
                queue->add_child_node(live, record.playlist);
            } else {
                LIRAVA_LOG(6, "read: NULL Playlist for %s\n", record.path);
            }
        }
    }
    return 1;
}
