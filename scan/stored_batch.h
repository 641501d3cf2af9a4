#pragma once
// Records read from the song database whose texts are pooled a batch at a
// time: one call to the pool for many records, so that its cache misses for
// the whole batch overlap instead of following one another.

#include <cstddef>
#include <string>

#include "library/song.h"
#include "library/stringhash.h"
#include "scan/db_format.h"

class StoredBatch {
  public:
    // Records a batch holds.
    static constexpr size_t CAPACITY = 64;
    // The tag texts of a record: artist, album, title, genre, year.
    static constexpr size_t TAG_COUNT = 5;

    // Absent tag texts become `empty` (a pooled text); texts of the old
    // format (`old_format`) name the cover art in their playlist field.
    StoredBatch(bool old_format, char* empty) : d_old_format(old_format), d_empty(empty) {}
    StoredBatch(const StoredBatch&) = delete;
    StoredBatch& operator=(const StoredBatch&) = delete;

    // Adds a whole record: its fixed part and its texts (null when absent),
    // which stay valid until the batch is taken. The batch must not be full.
    void add(const unsigned char* fixed, const unsigned char* const texts[DB_TEXT_COUNT]);
    bool full() const { return d_count == CAPACITY; }
    // Pools the texts of every record added, then fills `records` (room for
    // CAPACITY) with them as song records, in the order they were added:
    // absent paths and playlists null, texts that are not UTF-8 read as
    // Latin-1. Returns how many; the batch is empty after.
    size_t take(_obj_info* records);

  private:
    // What becomes of one record: where its texts are among the requests
    // (-1: absent).
    struct Pending {
        const unsigned char* fixed;
        const char* playlist;  // as stored
        long tags[TAG_COUNT];
        long folder;
        long name;
        long pooled_playlist;
    };
    // The record `pending` is, its texts pooled.
    _obj_info record_of(const Pending& pending) const;
    // Adds a request for `length` bytes of `text`; its index.
    long request(const char* text, size_t length);

    // The tags, the folder, the name and the playlist.
    static constexpr size_t REQUESTS_PER_RECORD = TAG_COUNT + 3;

    const bool d_old_format;
    char* const d_empty;
    size_t d_count = 0;
    size_t d_requests_used = 0;
    Pending d_pending[CAPACITY];
    PoolRequest d_requests[CAPACITY * REQUESTS_PER_RECORD];
    // Latin-1 texts converted to UTF-8, kept until they are pooled.
    std::string d_converted[CAPACITY][TAG_COUNT];
};
