// Writing the song database: every record of the library's path hash, then
// every playlist entry again under its playlist's name. The file is written
// beside the old one under a temporary name, flushed to disk and renamed over
// it, so a crash or a full disk never leaves a damaged or empty database.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/atomic_file.h"
#include "scan/db_format.h"
#include "scan/scan.h"

namespace {

constexpr size_t DB_WRITE_BUFFER_BYTES = 256 * 1024;

bool write_header(FILE* file, uint32_t count) {
    unsigned char header[DB_HEADER_SIZE];
    put_le32(header, DB_VERSION);
    put_le32(header + 4, count);
    return fwrite(header, sizeof(header), 1, file) == 1;
}

// Writes the records and playlists of `queue`; false when any write failed.
bool write_records(FILE* file, LiravaQueue* queue, _db_writer* writer) {
    uint32_t hashed = static_cast<uint32_t>(queue->get_record_count());
    if (!write_header(file, hashed)) return false;
    LIRAVA_LOG(database_domain, LOG_ALWAYS, "hash reports %d items in it\n",
               static_cast<int>(hashed));
    {
        // The player writes a filed record's play count and duration under
        // the queue's lock.
        CascadeLock guard(queue->d_mutex);
        queue->enumerate_records(LiravaScan::write_song_data, writer);
    }

    LIRAVA_LOG(database_domain, 5, "Write out any playlists to db\n");
    {
        CascadeLock guard(queue->d_mutex);
        _object* menu = queue->get_playlist_head();
        if (!menu) LIRAVA_LOG(database_domain, 5, "Playlist menu == NULL\n");
        for (_object* playlist = menu ? menu->child : nullptr; playlist;
             playlist = playlist->next) {
            LIRAVA_LOG(database_domain, 5, "Writing playlist %s to db\n",
                       printable(playlist->title));
            for (_object* entry = playlist->child; entry; entry = entry->next) {
                if (!entry->info) continue;
                entry->info->playlist = playlist->title;
                LiravaScan::write_song_data(entry->info, writer);
            }
        }
    }

    // The header announces the records actually written.
    if (fseek(file, 0, SEEK_SET) != 0 || !write_header(file, writer->count)) return false;
    return ferror(file) == 0;
}

}  // namespace

void LiravaScan::write_song_data(_obj_info* info, void* writer_pointer) {
    auto* writer = static_cast<_db_writer*>(writer_pointer);
    if (!info) {
        LIRAVA_LOG(database_domain, 6, "write_song_data called with NULL record\n");
        return;
    }
    LIRAVA_LOG(database_domain, 8, "Writing song info for %s / %s / %s\n", printable(info->artist),
               printable(info->album), printable(info->title));

    const std::string path = info->path.str();
    const char* texts[DB_TEXT_COUNT] = {info->artist,  info->album,
                                        info->title,   info->genre,
                                        info->year,    info->path ? path.c_str() : nullptr,
                                        info->playlist};
    size_t lengths[DB_TEXT_COUNT] = {};
    size_t block_size = DB_BLOCK_TRAILER;
    for (int i = 0; i < DB_TEXT_COUNT; ++i) {
        // An empty text is stored as absent, which the reader turns back into
        // the empty text: a record reads back the same however often it is
        // written.
        if (!texts[i] || !*texts[i]) continue;
        size_t length = strlen(texts[i]);
        if (length > DB_MAX_TEXT_BYTES) {
            LIRAVA_LOG(database_domain, LOG_ALWAYS,
                       "write_song_data: text of %zu bytes clipped to %zu bytes in %s\n", length,
                       DB_MAX_TEXT_BYTES, path.c_str());
            length = DB_MAX_TEXT_BYTES;
        }
        lengths[i] = length + 1;
        block_size += lengths[i];
    }

    auto* block = static_cast<unsigned char*>(calloc(1, block_size));
    if (!block) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "Memory allocation failure in write_song_data\n");
        return;
    }
    unsigned char fixed[DB_RECORD_FIXED_SIZE] = {};
    size_t position = 0;
    for (int i = 0; i < DB_TEXT_COUNT; ++i) {
        if (lengths[i] == 0) continue;
        memcpy(block + position, texts[i], lengths[i] - 1);  // the NUL is already there
        position += lengths[i];
        put_le16(fixed + DB_OFFSET_LENGTHS + 2 * i, static_cast<uint16_t>(lengths[i]));
    }
    put_le32(fixed + DB_OFFSET_FLAGS, info->flags);
    put_le32(fixed + DB_OFFSET_TRACK, info->track);
    put_le32(fixed + DB_OFFSET_DURATION, info->duration);
    put_le32(fixed + DB_OFFSET_CHECKSUM, db_checksum(block, block_size));

    if (fwrite(fixed, sizeof(fixed), 1, writer->file) == 1 &&
        fwrite(block, block_size, 1, writer->file) == 1)
        ++writer->count;
    free(block);
}

bool LiravaScan::write_database(char* path, LiravaQueue* queue) {
    LIRAVA_LOG(database_domain, 5, "Writing database file\n");
    if (!path) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "write_database: no database path is set\n");
        return false;
    }
    // The records go out in large writes, not one a few kilobytes; the
    // buffer outlives the stream.
    std::vector<char> buffer(DB_WRITE_BUFFER_BYTES);
    // The new file keeps the permissions of the one it replaces.
    AtomicFileWriter file;
    if (!file.Open(path, true)) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS,
                   "Failed to open %s, make sure you have write permission.\n", path);
        LIRAVA_LOG_SYSTEM_ERROR(database_domain, LOG_ALWAYS, "Lirava db write");
        return false;
    }
    setvbuf(file.File(), buffer.data(), _IOFBF, buffer.size());
    _db_writer writer{file.File(), 0};
    bool written = write_records(file.File(), queue, &writer);
    if (!written || !file.Commit()) {
        int error = errno;
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "Failed to write %s, the old database is kept.\n",
                   path);
        errno = error;
        LIRAVA_LOG_SYSTEM_ERROR(database_domain, LOG_ALWAYS, "Lirava db write");
        return false;
    }
    LIRAVA_LOG(database_domain, 5, "Finished writing database file (%d records)\n",
               static_cast<int>(writer.count));
    return true;
}
