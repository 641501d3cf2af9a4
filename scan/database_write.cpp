// Writing the song database: every record of the library's path hash, then
// every playlist entry again under its playlist's name. The file is written
// beside the old one under a temporary name, flushed to disk and renamed over
// it, so a crash or a full disk never leaves a damaged or empty database.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/atomic_file.h"
#include "scan/db_format.h"
#include "scan/scan.h"

namespace {

constexpr size_t DB_WRITE_BUFFER_BYTES = 256 * 1024;
// The old file is read this much at a time to be compared.
constexpr size_t DB_COMPARE_PIECE_BYTES = 64 * 1024;

bool write_header(FILE* file, uint32_t count) {
    unsigned char header[DB_HEADER_SIZE];
    put_le32(header, DB_VERSION);
    put_le32(header + 4, count);
    return fwrite(header, sizeof(header), 1, file) == 1;
}

// Writes the records and playlists of `queue` to the writer's file; false when
// any write failed.
bool write_records(LiravaQueue* queue, _db_writer* writer) {
    FILE* file = writer->file;
    if (!write_header(file, static_cast<uint32_t>(queue->get_record_count()))) return false;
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

// What a stream of database bytes is compared with: the old file, read a
// piece at a time at the place the stream has reached. The header is written
// twice (its count is known at the end), so it is compared apart.
struct OldFile {
    int fd;
    size_t size;
    size_t at = 0;   // where the next bytes go
    size_t end = 0;  // the furthest place written
    bool differs = false;
    char piece[DB_COMPARE_PIECE_BYTES];
};

// True when the old file holds `bytes` at `from`.
bool old_file_holds(OldFile* old, size_t from, const char* bytes, size_t count) {
    for (size_t done = 0; done < count;) {
        size_t length = std::min(count - done, sizeof(old->piece));
        size_t at = from + done;
        if (at > old->size || length > old->size - at ||
            pread(old->fd, old->piece, length, static_cast<off_t>(at)) !=
                static_cast<ssize_t>(length) ||
            memcmp(old->piece, bytes + done, length) != 0)
            return false;
        done += length;
    }
    return true;
}

ssize_t compare_with_old(void* cookie, const char* bytes, size_t count) {
    auto* old = static_cast<OldFile*>(cookie);
    size_t header = old->at < DB_HEADER_SIZE ? std::min(count, DB_HEADER_SIZE - old->at) : 0;
    if (!old->differs && count > header &&
        !old_file_holds(old, old->at + header, bytes + header, count - header))
        old->differs = true;
    old->at += count;
    if (old->at > old->end) old->end = old->at;
    return static_cast<ssize_t>(count);
}

int seek_in_old(void* cookie, off64_t* offset, int whence) {
    auto* old = static_cast<OldFile*>(cookie);
    if (whence != SEEK_SET || *offset < 0) return -1;
    old->at = static_cast<size_t>(*offset);
    return 0;
}

// True when `old` holds exactly the bytes writing `queue` gives now: every
// record is formed as for writing and compared with the file instead of
// written. False too when memory for the comparison runs out.
bool holds_library(OldFile* old, LiravaQueue* queue) {
    cookie_io_functions_t functions{nullptr, compare_with_old, seek_in_old, nullptr};
    FILE* stream = fopencookie(old, "w", functions);
    if (!stream) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[DB_WRITE_BUFFER_BYTES]);
    if (buffer) setvbuf(stream, buffer.get(), _IOFBF, DB_WRITE_BUFFER_BYTES);
    _db_writer writer{stream, 0, {}};
    bool formed = write_records(queue, &writer);
    bool flushed = fclose(stream) == 0;
    unsigned char header[DB_HEADER_SIZE], expected[DB_HEADER_SIZE];
    put_le32(expected, DB_VERSION);
    put_le32(expected + 4, writer.count);
    return formed && flushed && !old->differs && old->end == old->size &&
           pread(old->fd, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header)) &&
           memcmp(header, expected, sizeof(header)) == 0;
}

// True when the file at `path` holds exactly the bytes writing `queue` gives
// now; nothing is written.
bool database_unchanged(const char* path, LiravaQueue* queue) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool unchanged = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::unique_ptr<OldFile> old(new (std::nothrow) OldFile);
        if (old) {
            old->fd = fd;
            old->size = static_cast<size_t>(st.st_size);
            unchanged = holds_library(old.get(), queue);
        }
    }
    close(fd);
    return unchanged;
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

    // Each text is one pooled text, or for the path its folder and its name
    // one after the other.
    struct Text {
        const char* parts[2];
        size_t lengths[2];
    };
    Text texts[DB_TEXT_COUNT] = {};
    const char* singles[DB_TEXT_COUNT] = {info->artist, info->album, info->title,   info->genre,
                                          info->year,   nullptr,     info->playlist};
    for (int i = 0; i < DB_TEXT_COUNT; ++i) texts[i].parts[0] = singles[i];
    if (info->path) texts[DB_TEXT_PATH] = {{info->path.folder(), info->path.name()}, {}};

    size_t block_size = DB_BLOCK_TRAILER;
    for (Text& text : texts) {
        // An empty text is stored as absent, which the reader turns back into
        // the empty text: a record reads back the same however often it is
        // written.
        size_t length = 0;
        for (int part = 0; part < 2; ++part) {
            if (!text.parts[part]) continue;
            text.lengths[part] = strlen(text.parts[part]);
            length += text.lengths[part];
        }
        if (length > DB_MAX_TEXT_BYTES) {
            LIRAVA_LOG(database_domain, LOG_ALWAYS,
                       "write_song_data: text of %zu bytes clipped to %zu bytes in %s\n", length,
                       DB_MAX_TEXT_BYTES, info->path.str().c_str());
            text.lengths[0] = std::min(text.lengths[0], DB_MAX_TEXT_BYTES);
            text.lengths[1] = std::min(text.lengths[1], DB_MAX_TEXT_BYTES - text.lengths[0]);
            length = DB_MAX_TEXT_BYTES;
        }
        if (length) block_size += length + 1;
    }

    // The record is formed whole and handed to the file in one call; the
    // trailer's zeros add nothing to the checksum.
    std::vector<unsigned char>& record = writer->record;
    record.assign(DB_RECORD_FIXED_SIZE + block_size, 0);
    unsigned char* fixed = record.data();
    unsigned char* at = fixed + DB_RECORD_FIXED_SIZE;
    for (int i = 0; i < DB_TEXT_COUNT; ++i) {
        const Text& text = texts[i];
        size_t length = text.lengths[0] + text.lengths[1];
        if (length == 0) continue;
        for (int part = 0; part < 2; ++part) {
            if (text.lengths[part]) memcpy(at, text.parts[part], text.lengths[part]);
            at += text.lengths[part];
        }
        at++;  // the NUL, already there
        put_le16(fixed + DB_OFFSET_LENGTHS + 2 * i, static_cast<uint16_t>(length + 1));
    }
    put_le32(fixed + DB_OFFSET_FLAGS, info->flags);
    put_le32(fixed + DB_OFFSET_TRACK, info->track);
    put_le32(fixed + DB_OFFSET_DURATION, info->duration);
    put_le32(fixed + DB_OFFSET_CHECKSUM,
             db_checksum(fixed + DB_RECORD_FIXED_SIZE, block_size - DB_BLOCK_TRAILER));
    if (fwrite(record.data(), record.size(), 1, writer->file) == 1) ++writer->count;
}

bool LiravaScan::write_database(char* path, LiravaQueue* queue) {
    LIRAVA_LOG(database_domain, 5, "Writing database file\n");
    if (!path) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "write_database: no database path is set\n");
        return false;
    }
    LIRAVA_LOG(database_domain, LOG_ALWAYS, "hash reports %d items in it\n",
               static_cast<int>(queue->get_record_count()));
    // A file that already holds every byte is left as it is: no write, no
    // flush to the flash, for the start that read it and changed nothing.
    if (database_unchanged(path, queue)) {
        LIRAVA_LOG(database_domain, 2, "The song database %s is unchanged: not written again\n",
                   path);
        return true;
    }
    // The records go out in large writes, not one a few kilobytes, when
    // there is memory for it; the buffer outlives the stream.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[DB_WRITE_BUFFER_BYTES]);
    // The new file keeps the permissions of the one it replaces.
    AtomicFileWriter file;
    if (!file.Open(path, true)) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS,
                   "Failed to open %s, make sure you have write permission.\n", path);
        LIRAVA_LOG_SYSTEM_ERROR(database_domain, LOG_ALWAYS, "Lirava db write");
        return false;
    }
    if (buffer) setvbuf(file.File(), buffer.get(), _IOFBF, DB_WRITE_BUFFER_BYTES);
    _db_writer writer{file.File(), 0, {}};
    bool written = write_records(queue, &writer);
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
