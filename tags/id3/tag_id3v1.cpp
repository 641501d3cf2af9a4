// The tag processor's ID3v1 reader: the 128-byte block at the end of a file,
// with the version 1.1 track number.

#include <cstdio>

#include "platform/core/utf8_text.h"
#include "tags/genres.h"
#include "tags/id3/id3_format.h"
#include "tags/tag_processor.h"

namespace {

constexpr uint64_t ID3V1_SIZE = ID3V1_TAG_SIZE;
constexpr size_t TITLE_AT = ID3V1_TITLE_OFFSET, ARTIST_AT = ID3V1_ARTIST_OFFSET,
                 ALBUM_AT = ID3V1_ALBUM_OFFSET, YEAR_AT = ID3V1_YEAR_OFFSET,
                 COMMENT_AT = ID3V1_COMMENT_OFFSET;
constexpr unsigned FIELD_SIZE = ID3V1_TEXT_SIZE, YEAR_SIZE = ID3V1_YEAR_SIZE;
constexpr size_t ZERO_BYTE_AT = ID3V1_ZERO_BYTE_OFFSET, TRACK_AT = ID3V1_TRACK_OFFSET,
                 GENRE_AT = ID3V1_GENRE_OFFSET;
// A version 1.1 tag with track byte 0 gives track 00 only in files this small.
constexpr uint64_t SMALL_FILE_LIMIT = 65999;
// Blank text for d_track when the tag gives no track; d_track_number then stays at -1.
constexpr const char* NO_TRACK = "    ";

}  // namespace

// Sets the two flags only when the marker is found and leaves them as they were otherwise. The
// size test must come before the unsigned subtraction, which for a 100-byte file would wrap to a
// huge offset.
int TagProcessor::CheckForID3V1Tags() {
    if (d_file_size < ID3V1_SIZE || !SeekTo(d_file_size - ID3V1_SIZE)) return 0;
    unsigned char marker[3];
    if (!ReadExact(marker, sizeof(marker)) || !MatchTag(marker, "TAG", 3)) return 0;
    d_has_id3v1 = 1;
    d_valid = 1;
    return 1;
}

// Seeks to the block itself, so it does not depend on CheckForID3V1Tags having run. On a 0 return
// the genre index and track number are already reset to -1, but the text fields keep their earlier
// contents.
int TagProcessor::ReadID3Tag() {
    d_genre_index = -1;
    d_track_number = -1;
    unsigned char tag[ID3V1_SIZE];
    if (d_file_size < ID3V1_SIZE || !SeekTo(d_file_size - ID3V1_SIZE)) return 0;
    if (!ReadExact(tag, sizeof(tag)) || !MatchTag(tag, "TAG", 3)) return 0;
    // Only first bytes are tested: a tag whose five texts all start with zero counts as empty,
    // even if its genre or track is set.
    if (!tag[TITLE_AT] && !tag[ARTIST_AT] && !tag[ALBUM_AT] && !tag[YEAR_AT] && !tag[COMMENT_AT])
        return 0;

    // ID3v1 texts are ISO-8859-1.
    store_text(d_title, sizeof(d_title), utf8_from_latin1(tag + TITLE_AT, FIELD_SIZE));
    store_text(d_artist, sizeof(d_artist), utf8_from_latin1(tag + ARTIST_AT, FIELD_SIZE));
    store_text(d_album, sizeof(d_album), utf8_from_latin1(tag + ALBUM_AT, FIELD_SIZE));
    store_text(d_year, sizeof(d_year), utf8_from_latin1(tag + YEAR_AT, YEAR_SIZE));
    store_text(d_comment, sizeof(d_comment), utf8_from_latin1(tag + COMMENT_AT, FIELD_SIZE));

    unsigned genre = tag[GENRE_AT];
    // The bound keeps the file's byte from indexing past GenreList; a larger value leaves
    // d_genre_index at -1.
    if (genre < static_cast<unsigned>(GENRE_COUNT)) {
        d_genre_index = static_cast<int>(genre);
        snprintf(d_genre, sizeof(d_genre), "%s", GenreList[genre]);
    } else {
        snprintf(d_genre, sizeof(d_genre), "???");
    }

    unsigned char zero = tag[ZERO_BYTE_AT];
    unsigned char track = tag[TRACK_AT];
    if (zero != 0) {
        snprintf(d_track, sizeof(d_track), "%s", NO_TRACK);  // a version 1.0 comment
    } else if (track != 0) {
        d_track_number = track;
        // Track 7 becomes "07" and track 123 stays "123".
        snprintf(d_track, sizeof(d_track), "%02d", track);
    } else if (d_file_size <= SMALL_FILE_LIMIT) {
        // A file of 65999 bytes gets "00" here, one of 66000 gets blanks and keeps -1.
        d_track_number = 0;
        snprintf(d_track, sizeof(d_track), "%02d", 0);
    } else {
        snprintf(d_track, sizeof(d_track), "%s", NO_TRACK);
    }
    return 1;
}
