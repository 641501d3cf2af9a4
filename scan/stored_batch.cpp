/*
 * Turns raw database records into song records in two steps. Adding a record only notes where its
 * texts lie, as numbered requests; taking the batch pools them all in one call and then looks up
 * each result by its number. Only tags that need converting are copied, so the caller's bytes, the
 * fixed parts included, are still read while the batch is being taken.
 */
#include "scan/stored_batch.h"

#include <cstring>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/utf8_text.h"

namespace {

// The tag texts of a record, in the order of Pending::tags.
constexpr int TAG_TEXTS[StoredBatch::TAG_COUNT] = {DB_TEXT_ARTIST, DB_TEXT_ALBUM, DB_TEXT_TITLE,
                                                   DB_TEXT_GENRE, DB_TEXT_YEAR};

// Cover-art file names of the old format's seventh text; the index + 1 is the
// record's cover-art field.
constexpr const char* OLD_COVER_ART_NAMES[] = {"cover.jpg", "folder.jpg", "cover.thm",
                                               "folder.thm"};

// The cover-art field (1..4) named by an old-format text, or 0.
uint32_t old_cover_art_field(const char* name) {
    // A name matches anywhere in the text and the first in table order wins: a text containing
    // "folder.jpg" stops at index 1 and gives field 2.
    for (size_t i = 0; i < sizeof(OLD_COVER_ART_NAMES) / sizeof(OLD_COVER_ART_NAMES[0]); ++i)
        if (strstr(name, OLD_COVER_ART_NAMES[i])) return static_cast<uint32_t>(i + 1);
    return 0;
}

}  // namespace

// There is no bounds check: a record makes at most eight requests (five tags, folder, name,
// playlist), so 64 records fit the 512 slots exactly.
long StoredBatch::request(const char* text, size_t length) {
    d_requests[d_requests_used] = {text, length, nullptr};
    return static_cast<long>(d_requests_used++);
}

void StoredBatch::add(const unsigned char* fixed, const unsigned char* const texts[DB_TEXT_COUNT]) {
    Pending& pending = d_pending[d_count];
    pending.fixed = fixed;
    for (size_t k = 0; k < TAG_COUNT; k++) {
        pending.tags[k] = -1;
        const auto* stored = reinterpret_cast<const char*>(texts[TAG_TEXTS[k]]);
        if (!stored) continue;
        size_t length = strlen(stored);
        // Databases written before texts were UTF-8 hold Latin-1: read as such.
        if (!is_utf8(stored, length)) {
            // The request keeps a pointer into this string, so each record and tag has its own; a
            // shared one would be overwritten before pooling.
            std::string& converted = d_converted[d_count][k];
            converted = utf8_or_latin1(stored, length);
            stored = converted.c_str();
            length = converted.size();
        }
        pending.tags[k] = request(stored, length);
    }
    // Paths stay the bytes they are, to open the file by: the folder (up to
    // and with the last slash) and the name are pooled apart.
    const auto* path = reinterpret_cast<const char*>(texts[DB_TEXT_PATH]);
    pending.folder = pending.name = -1;
    if (path) {
        const char* slash = strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        // "/m/a/b.mp3" gives the folder "/m/a/" (length 5) and the name "b.mp3"; a bare "b.mp3"
        // leaves the folder at -1.
        if (slash) pending.folder = request(path, static_cast<size_t>(name - path));
        pending.name = request(name, strlen(name));
    }
    pending.playlist = reinterpret_cast<const char*>(texts[DB_TEXT_PLAYLIST]);
    pending.pooled_playlist = -1;
    // In the old format this text names cover art, so it is not pooled; record_of reads the stored
    // bytes instead.
    if (!d_old_format && pending.playlist)
        pending.pooled_playlist = request(pending.playlist, strlen(pending.playlist));
    d_count++;
}

size_t StoredBatch::take(_obj_info* records) {
    // Must come before record_of, which copies the pooled pointers out of the requests.
    pool_texts(d_requests, d_requests_used);
    size_t count = d_count;
    for (size_t i = 0; i < count; i++) {
        records[i] = record_of(d_pending[i]);
        for (std::string& converted : d_converted[i]) converted.clear();
    }
    d_count = 0;
    d_requests_used = 0;
    return count;
}

_obj_info StoredBatch::record_of(const Pending& pending) const {
    auto text = [&](size_t k) {
        return pending.tags[k] < 0 ? d_empty : d_requests[pending.tags[k]].pooled;
    };
    _obj_info record{};
    record.flags = get_le32(pending.fixed + DB_OFFSET_FLAGS);
    record.track = get_le32(pending.fixed + DB_OFFSET_TRACK);
    record.duration = get_le32(pending.fixed + DB_OFFSET_DURATION);
    record.artist = text(0);
    record.album = text(1);
    record.title = text(2);
    record.genre = text(3);
    record.year = text(4);
    if (pending.name >= 0) {
        const char* folder = pending.folder < 0 ? nullptr : d_requests[pending.folder].pooled;
        // A folder that was requested but came back null leaves the path unset, so the name is not
        // filed as if it had no folder.
        if (pending.folder < 0 || folder)
            record.path = SongPath::of_pooled(folder, d_requests[pending.name].pooled);
    }
    if (pending.pooled_playlist >= 0) {
        record.playlist = d_requests[pending.pooled_playlist].pooled;
    } else if (d_old_format && pending.playlist) {
        uint32_t field = old_cover_art_field(pending.playlist);
        // Only the cover-art bits are replaced; an unknown name leaves the stored flags as they
        // were.
        if (field)
            record.flags = (record.flags & ~SONG_ART_FILE_MASK) | (field << SONG_ART_FILE_SHIFT);
        else
            LIRAVA_LOG(database_domain, LOG_ALWAYS, "read_database: Unknown cover art type (%s)\n",
                       pending.playlist);
    }
    return record;
}
