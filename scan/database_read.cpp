// Reading the song database back into the library. The file is read into
// memory whole and taken apart from there. Nothing in it is trusted: each data
// block is at most 7 * 65535 + 2 bytes by construction of its 16-bit lengths,
// each text must end where its length says, and the header's record count is
// only what the file claims. A damaged record costs only itself: when its
// lengths cannot be trusted either, the reader searches forward for the next
// offset that holds a whole record with a matching checksum and goes on from
// there. A file that needed such care is reported as damaged, and a copy of it
// is kept beside it before the next write replaces it.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/atomic_file.h"
#include "platform/core/regular_file.h"
#include "scan/db_format.h"
#include "scan/scan.h"
#include "scan/stored_batch.h"

namespace {

// Larger files are not song databases: even a library of 100000 songs with
// long paths stays far below this.
constexpr size_t DB_MAX_FILE_BYTES = 512u << 20;

// The distinct texts a song brings to the pool, as a library of albums of
// ten songs gives them (its title and file name, a share of its folder,
// album and artist): what the pool is made ready for before a read.
constexpr unsigned long DB_TEXTS_PER_SONG = 3;

// A whole file in memory, owned. The pages are mapped in one call before the
// file is read into them, rather than one fault at a time as the read fills them.
struct FileBytes {
    unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t mapped = 0;
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (bytes) munmap(bytes, mapped);
    }
    // Room for `length` bytes; false when memory runs out.
    bool reserve(size_t length) {
        mapped = length ? length : 1;
        void* room = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (room == MAP_FAILED) return false;
        bytes = static_cast<unsigned char*>(room);
        return true;
    }
};

// The bytes of a database file, as the parsing functions see them.
struct DbBytes {
    const unsigned char* bytes;
    size_t size;
};

// Why a record could not be taken.
enum class RecordCheck {
    WHOLE,           // fixed part and block are there, the checksum matches, the texts fit
    FIXED_CUT,       // fewer than DB_RECORD_FIXED_SIZE bytes are left
    BLOCK_CUT,       // the lengths reach past the end of the file
    BAD_CHECKSUM,    // the block's sum differs from the stored checksum
    TEXTS_MISPLACED  // a text does not end with a NUL where its length says
};

// One record inside the file's bytes.
struct RecordView {
    const unsigned char* fixed = nullptr;
    const unsigned char* block = nullptr;
    size_t lengths[DB_TEXT_COUNT] = {};
    size_t block_size = 0;
    const unsigned char* texts[DB_TEXT_COUNT] = {};  // null for an absent text

    // The offset just past the record that starts at `start`.
    size_t end(size_t start) const { return start + DB_RECORD_FIXED_SIZE + block_size; }
};

// Reads all of `fd` into `file`; false (errno set) when the file cannot be
// read, errno EFBIG when it is larger than DB_MAX_FILE_BYTES.
bool read_all(int fd, FileBytes& file) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > DB_MAX_FILE_BYTES) {
        errno = EFBIG;
        return false;
    }
    size_t expected = static_cast<size_t>(st.st_size);
    if (!file.reserve(expected)) {
        errno = ENOMEM;
        return false;
    }
    // One read gets a regular file whole; the loop only covers a short read,
    // and ends at the end of a file that shrank meanwhile.
    while (file.size < expected) {
        ssize_t got = read(fd, file.bytes + file.size, expected - file.size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        file.size += static_cast<size_t>(got);
    }
    return true;
}

// Fills the record's fixed part, lengths and block from the record at
// `start` (start <= size); FIXED_CUT or BLOCK_CUT when the file ends first,
// else WHOLE (nothing checked yet).
RecordCheck frame_record(DbBytes file, size_t start, RecordView& record) {
    if (file.size - start < DB_RECORD_FIXED_SIZE) return RecordCheck::FIXED_CUT;
    record.fixed = file.bytes + start;
    record.block_size = DB_BLOCK_TRAILER;
    for (int i = 0; i < DB_TEXT_COUNT; ++i) {
        record.lengths[i] = get_le16(record.fixed + DB_OFFSET_LENGTHS + 2 * i);
        record.block_size += record.lengths[i];
    }
    size_t block_start = start + DB_RECORD_FIXED_SIZE;
    if (record.block_size > file.size - block_start) return RecordCheck::BLOCK_CUT;
    record.block = file.bytes + block_start;
    return RecordCheck::WHOLE;
}

// Where each text of a framed record starts in its block; false when a text
// does not end with a NUL where its length says.
bool locate_texts(RecordView& record) {
    size_t position = 0;
    for (int i = 0; i < DB_TEXT_COUNT; ++i) {
        record.texts[i] = nullptr;
        size_t length = record.lengths[i];
        if (length == 0) continue;
        if (record.block[position + length - 1] != '\0') return false;
        record.texts[i] = record.block + position;
        position += length;
    }
    return true;
}

bool checksum_matches(const RecordView& record) {
    return db_checksum(record.block, record.block_size) ==
           get_le32(record.fixed + DB_OFFSET_CHECKSUM);
}

// Takes apart the record at `start` (start <= size).
RecordCheck check_record(DbBytes file, size_t start, RecordView& record) {
    RecordCheck framed = frame_record(file, start, record);
    if (framed != RecordCheck::WHOLE) return framed;
    if (!checksum_matches(record)) return RecordCheck::BAD_CHECKSUM;
    if (!locate_texts(record)) return RecordCheck::TEXTS_MISPLACED;
    return RecordCheck::WHOLE;
}

// True when a record the writer could have written starts at `start`: whole,
// with a path, a zero reserved field and two zero bytes ending its block. The
// cheap tests come before the checksum, so that searching byte by byte stays
// fast.
bool written_record_at(DbBytes file, size_t start) {
    if (file.size - start < DB_RECORD_FIXED_SIZE + DB_BLOCK_TRAILER) return false;
    const unsigned char* fixed = file.bytes + start;
    if (get_le16(fixed + DB_OFFSET_RESERVED) != 0) return false;
    if (get_le16(fixed + DB_OFFSET_LENGTHS + 2 * DB_TEXT_PATH) < 2) return false;
    RecordView record;
    if (frame_record(file, start, record) != RecordCheck::WHOLE) return false;
    const unsigned char* trailer = record.block + record.block_size - DB_BLOCK_TRAILER;
    if (trailer[0] != 0 || trailer[1] != 0) return false;
    return locate_texts(record) && checksum_matches(record);
}

// The first offset after `start` at which a record the writer could have
// written begins, or the size of the file when there is none.
size_t next_record_after(DbBytes file, size_t start) {
    for (size_t offset = start + 1; offset < file.size; ++offset)
        if (written_record_at(file, offset)) return offset;
    return file.size;
}

// Where reading goes on after the damaged record at `start`: just behind it
// when its lengths were right (the end of the file or another record follows
// there), else at the next record found further on.
size_t resume_after_damage(DbBytes file, size_t start, RecordCheck check,
                           const RecordView& record) {
    if (check == RecordCheck::BAD_CHECKSUM || check == RecordCheck::TEXTS_MISPLACED) {
        size_t behind = record.end(start);
        if (behind == file.size || written_record_at(file, behind)) return behind;
    }
    size_t next = next_record_after(file, start);
    LIRAVA_LOG(database_domain, LOG_ALWAYS,
               "read_database: skipped %zu damaged bytes at offset %zu\n", next - start, start);
    return next;
}

// Files the records of one read in bulk, from the first to the last return.
class BulkLoad {
  public:
    explicit BulkLoad(LiravaQueue* queue) : d_queue(queue) { queue->begin_bulk_filing(); }
    ~BulkLoad() { d_queue->end_bulk_filing(); }
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

  private:
    LiravaQueue* d_queue;
};

// Copies the stored record into the live one, without `tree_bit`: filing the
// record sets it again.
void adopt(_obj_info* live, const _obj_info& stored, uint32_t tree_bit) {
    *live = stored;
    live->flags &= ~tree_bit;
}

// Writes the bytes of a damaged database beside it, replacing an older copy,
// and says so.
void keep_damaged_copy(const char* path, const FileBytes& file) {
    std::string copy = std::string(path) + DB_DAMAGED_COPY_SUFFIX;
    AtomicFileWriter writer;
    bool kept = writer.Open(copy, false) &&
                fwrite(file.bytes, 1, file.size, writer.File()) == file.size && writer.Commit();
    if (kept)
        LIRAVA_LOG(database_domain, LOG_ALWAYS,
                   "read_database: %s is damaged; a copy of it is kept as %s\n", path,
                   copy.c_str());
    else
        LIRAVA_LOG(database_domain, LOG_ALWAYS,
                   "read_database: %s is damaged and no copy of it could be kept as %s: %s\n", path,
                   copy.c_str(), strerror(errno));
}

}  // namespace

int LiravaScan::read_database(char* path, LiravaQueue* queue) {
    LIRAVA_LOG(database_domain, 2, "Reading database file\n");
    d_database_damaged = false;
    if (!path) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "read_database: no database path is set\n");
        return 0;
    }
    uint64_t length = 0;
    int fd = open_regular_file(path, &length);
    if (fd < 0) {
        // No database yet is every first start, not a fault worth a word.
        if (errno == ENOENT) {
            LIRAVA_LOG(database_domain, 2, "No song database at %s yet\n", path);
            return 0;
        }
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "Failed to open %s, does it exist?\n", path);
        LIRAVA_LOG_SYSTEM_ERROR(database_domain, LOG_ALWAYS, "Lirava");
        return 0;
    }
    FileBytes file;
    bool read = read_all(fd, file);
    int error = errno;
    close(fd);
    if (!read) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "read_database: cannot read %s\n", path);
        errno = error;
        LIRAVA_LOG_SYSTEM_ERROR(database_domain, LOG_ALWAYS, "Lirava");
        return 0;
    }

    // A file too short for a header has version 0, which no reader accepts.
    _db_header header{0, 0};
    if (file.size >= DB_HEADER_SIZE) {
        header.version = get_le32(file.bytes);
        header.count = get_le32(file.bytes + 4);
    } else {
        LIRAVA_LOG(database_domain, LOG_ALWAYS,
                   "read_database: %s is too short for a database header\n", path);
    }
    LIRAVA_LOG(database_domain, LOG_ALWAYS, "found version %ld database file with %u records\n",
               static_cast<long>(header.version), header.count);

    int result = 0;
    if (header.version == DB_VERSION || header.version == DB_VERSION_0_3) {
        result = read_database_1(file.bytes, file.size, &header, queue);
    } else {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "read_database: Unknown version 0x%x\n",
                   header.version);
        // A header with a damaged version: the records may still be there.
        d_database_damaged = file.size >= DB_HEADER_SIZE;
    }
    if (d_database_damaged) keep_damaged_copy(path, file);
    LIRAVA_LOG(database_domain, 2, "Finished reading datbase file\n");
    return result;
}

int LiravaScan::read_database_1(const unsigned char* bytes, size_t size, _db_header* header,
                                LiravaQueue* queue) {
    DbBytes file{bytes, size};
    char* empty = pool_text("");
    bool old_format = header->version == DB_VERSION_0_3;
    size_t position = size < DB_HEADER_SIZE ? size : DB_HEADER_SIZE;
    PlaylistClaims claims;
    // The header's count is only what the file claims: no more records fit
    // in it than its size allows.
    unsigned long records = std::min<unsigned long>(
        header->count, (size - position) / (DB_RECORD_FIXED_SIZE + DB_BLOCK_TRAILER));
    queue->reserve_records(records);
    reserve_pooled_texts(records * DB_TEXTS_PER_SONG);
    BulkLoad bulk(queue);
    UnfiledSongs unfiled;
    unfiled.songs.reserve(LiravaQueue::FILING_BATCH);
    // Records are taken a batch at a time: their texts pooled together,
    // their places in the path hash asked for, then each taken in turn, its
    // song filed with a batch of others.
    auto batch = std::make_unique<StoredBatch>(old_format, empty);
    auto take_batch = [&] {
        _obj_info taken[StoredBatch::CAPACITY];
        uint32_t path_hashes[StoredBatch::CAPACITY];
        size_t count = batch->take(taken);
        for (size_t i = 0; i < count; i++) path_hashes[i] = queue->prefetch_filing(taken[i]);
        for (size_t i = 0; i < count; i++) {
            if (!file_stored_record(taken[i], path_hashes[i], queue, claims, unfiled)) return false;
        }
        return true;
    };
    auto file_all = [&] {
        take_batch();
        unfiled.file(queue);
        file_playlist_claims(claims, queue);
    };
    for (uint32_t number = 0; number < header->count || position < size; ++number) {
        if (d_host->scan_aborted()) {
            take_batch();
            unfiled.file(queue);
            LIRAVA_LOG(database_domain, 4, "read_database: Exiting...\n");
            return 0;
        }
        if (number == header->count) {
            LIRAVA_LOG(database_domain, LOG_ALWAYS,
                       "read_database: %zu bytes follow the %u records the header announces\n",
                       size - position, header->count);
            d_database_damaged = true;
        }
        LIRAVA_LOG(database_domain, 6, "read_database: Reading record %u\n", number);
        RecordView view;
        RecordCheck check = check_record(file, position, view);
        switch (check) {
            case RecordCheck::WHOLE: break;
            case RecordCheck::FIXED_CUT:
                LIRAVA_LOG(database_domain, LOG_ALWAYS, "Failed trying to read record # %u\n",
                           number);
                d_database_damaged = true;
                file_all();
                return 1;
            case RecordCheck::BLOCK_CUT:
                LIRAVA_LOG(database_domain, LOG_ALWAYS,
                           "read_database: Failed to read full record (%zu).\n", view.block_size);
                break;
            case RecordCheck::BAD_CHECKSUM:
                LIRAVA_LOG(database_domain, LOG_ALWAYS, "read_database: Checksum mismatach.\n");
                break;
            case RecordCheck::TEXTS_MISPLACED:
                LIRAVA_LOG(database_domain, LOG_ALWAYS,
                           "read_database: Record %u has a text that does not end where its length "
                           "says, dropped.\n",
                           number);
                break;
        }
        if (check != RecordCheck::WHOLE) {
            d_database_damaged = true;
            position = resume_after_damage(file, position, check, view);
            if (position == size) break;
            continue;
        }
        position = view.end(position);
        batch->add(view.fixed, view.texts);
        if (batch->full() && !take_batch()) break;
    }
    file_all();
    return 1;
}

bool LiravaScan::UnfiledSongs::holds(const _obj_info* live) const {
    return std::find(songs.begin(), songs.end(), live) != songs.end();
}

void LiravaScan::UnfiledSongs::file(LiravaQueue* queue) {
    queue->add_child_nodes(songs.data(), songs.size());
    songs.clear();
}

bool LiravaScan::file_stored_record(_obj_info record, uint32_t path_hash, LiravaQueue* queue,
                                    PlaylistClaims& claims, UnfiledSongs& unfiled) {
    if (!record.path) return true;
    if (!validate_tags(&record, nullptr)) return true;
    uint32_t stored = record.flags;
    if (!(stored & SONG_IN_TREE_MASK)) {
        LIRAVA_LOG(database_domain, 6, "read: NOT IN QUEUE: %s\n", record.path.str().c_str());
        return true;
    }
    _obj_info* live = queue->alloc_song_info(record.path, path_hash);
    if (!live) {
        LIRAVA_LOG(database_domain, LOG_ALWAYS, "Failed to allocate a song info record\n");
        return false;
    }
    // Another copy of a song still waiting: the song is filed before the
    // copy is read against it.
    if (unfiled.holds(live)) unfiled.file(queue);
    if ((stored & SONG_IN_LIBRARY) && !(live->flags & SONG_IN_LIBRARY)) {
        adopt(live, record, SONG_IN_LIBRARY);
        LIRAVA_LOG(database_domain, 7, "read: Adding %s to queue\n", record.path.str().c_str());
        unfiled.songs.push_back(live);
        // The playlist copy below adopts the record whole, marks and all.
        if (unfiled.songs.size() == LiravaQueue::FILING_BATCH || (stored & SONG_IN_PLAYLIST))
            unfiled.file(queue);
    }
    if (stored & SONG_IN_PLAYLIST) {
        bool first_copy = claims.seen.insert(live).second;
        if (record.playlist) {
            adopt(live, record, SONG_IN_PLAYLIST);
            LIRAVA_LOG(database_domain, 6, "read: Adding %s to playlist %s\n",
                       record.path.str().c_str(), record.playlist.get());
            if (first_copy) {
                claims.deferred.emplace_back(live, record.playlist);
            } else {
                queue->add_child_node(live, record.playlist);
            }
        } else {
            LIRAVA_LOG(database_domain, 6, "read: NULL Playlist for %s\n",
                       record.path.str().c_str());
        }
    }
    return true;
}

void LiravaScan::file_playlist_claims(const PlaylistClaims& claims, LiravaQueue* queue) {
    // A record already placed by its playlist copy is found there and stays.
    for (const auto& [live, playlist] : claims.deferred) queue->add_child_node(live, playlist);
}
