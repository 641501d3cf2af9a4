#pragma once
// Cover-art files beside the songs: found once at scan time and recorded in
// the song record's flags, so that loading the art needs no directory search.

#include "library/song.h"

class LiravaCoverArt {
  public:
    // Cover-art file names, tried in this order; a null entry ends the table.
    // The first five are JPEG pictures, the rest PNG.
    static const char* const art_names[];
    static constexpr int ART_NAME_COUNT = 7;

    // What a directory holds: looked for once, recorded for each of its songs.
    struct Probe {
        int file_field = 0;              // 1 + index of the last art_names file present, or 0
        bool directory_picture = false;  // "<directory>/<last component>.jpg" is present
    };

    // Looks for cover-art files in `directory`. Records the last name of
    // art_names that exists as its index + 1 in the SONG_ART_FILE_MASK field;
    // when that field is still 0, a "<directory>/<last component>.jpg" that
    // exists sets SONG_ART_DIR. No other flag changes. 1 when a file was found.
    static int locate(const char* directory, _obj_info* song);
    // The looking-for of locate alone.
    static Probe probe(const char* directory);
    // The recording of locate alone: locate(d, song) is record(probe(d), song).
    static int record(const Probe& found, _obj_info* song);

    // A malloc'd path (the caller frees it): the directory of the song's path,
    // up to and including its last "/", followed by art_names[index]. Null for
    // an index outside the table, a song without a path, or no memory.
    static char* cover_art_file(const _obj_info* song, int index);
    // The file that locate recorded for `song`; null when none is recorded
    // (the field is 0 or beyond the table).
    static char* cover_art_file(const _obj_info* song);
};
