#pragma once
// Cover art: files beside the songs, found once at scan time and recorded in
// the song record's flags (so that loading needs no directory search), and the
// loading of a song's picture from its ID3v2 tag, another tag's embedded
// picture, its cover-art file or the default image.

#include <string>
#include <vector>

#include "library/song.h"
#include "platform/core/cascade_mutex.h"
#include "platform/core/cascade_stream.h"
#include "platform/core/directory_listing.h"
#include "platform/image/cascade_pixels.h"
#include "platform/image/cascade_shared_mem_zone.h"

class LiravaCoverArt {
  public:
    // The side of a cover-art picture.
    static constexpr int ART_SIDE = 327;
    // The zone JPEG pictures are decoded through, and its size.
    static constexpr const char* ZONE_NAME = "album_art";
    static constexpr size_t ZONE_SIZE = size_t{ART_SIDE} * ART_SIDE * 4;
    // The default picture, in the image directory.
    static constexpr const char* DEFAULT_IMAGE = "no_cover.png";

    // Opens the zone "album_art" unless another instance already has (a
    // failure prints "Failed to open shared memory zone for cover art!" and
    // the next instance tries again).
    LiravaCoverArt();
    // Closes the zone when this is the last instance.
    ~LiravaCoverArt();
    LiravaCoverArt(const LiravaCoverArt&) = delete;
    LiravaCoverArt& operator=(const LiravaCoverArt&) = delete;

    // Where DEFAULT_IMAGE is looked for: `directory` ends with "/".
    void set_image_dir(const char* directory) EXCLUDES(d_default_mutex);

    // Fills `target` with the song's cover art: the ID3v2 picture
    // (SONG_ART_ID3), another tag's embedded picture (SONG_ART_TAG), the
    // cover-art file recorded by locate, each tried only when recorded, the
    // first that loads ending the search; else the default image drawn on a
    // black ART_SIDE square (left black when it cannot be loaded, with a
    // message at every call); a picture of another size is scaled to fit
    // the ART_SIDE square with its shape kept, centred on transparent bands
    // (so the frame's colour shows around a picture that is not square).
    // Any thread: the picture is plain memory, and the
    // picture files of embedded art and the zone serialise themselves.
    void get_album_art(const _obj_info* song, CascadePixels* target) EXCLUDES(d_default_mutex);
    // Decodes the JPEG picture in `stream` to the largest size inside
    // `target`'s (created before, at most ART_SIDE square) that keeps the
    // picture's shape, through the zone; `target` takes that size. False, with a
    // message, when the decoder cannot start on it, the zone is not open, or
    // the picture cannot be decoded (`target` then unchanged).
    static bool load_jpg(CascadeStream* stream, CascadePixels* target);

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
    // probe(directory) answered from `listing`, the names a walk has already
    // read from `directory`, with the same result. A name is taken as present
    // without a system call when the listing holds it exactly as no symbolic
    // link, and as absent when no listed name could match it on a file system
    // that ignores case; any other name (one differing in case only, a link,
    // an unknown type, or a listing with non-ASCII names ending the same way)
    // is looked up as probe does, so the file system keeps deciding case.
    static Probe probe(const char* directory, const std::vector<DirectoryEntry>& listing);
    // The recording of locate alone: locate(d, song) is record(probe(d), song).
    static int record(const Probe& found, _obj_info* song);

    // A malloc'd path (the caller frees it): the directory of the song's path,
    // up to and including its last "/", followed by art_names[index]. Null for
    // an index outside the table, a song without a path, or no memory.
    static char* cover_art_file(const _obj_info* song, int index);
    // The file that locate recorded for `song`; null when none is recorded
    // (the field is 0 or beyond the table).
    static char* cover_art_file(const _obj_info* song);

  private:
    // get_album_art before the scaling: each source in turn, at its size.
    void find_album_art(const _obj_info* song, CascadePixels* target) EXCLUDES(d_default_mutex);
    // Tries the cover-art file the song recorded; true when it loaded.
    bool load_art_file(const _obj_info* song, CascadePixels* target);
    // Draws the default picture (loaded at the first call that needs it).
    void load_default(CascadePixels* target) EXCLUDES(d_default_mutex);

    // How many of art_names, from the first, are JPEG pictures.
    const long d_num_jpeg_names = 5;
    CascadeMutex d_default_mutex;
    long d_default_loaded GUARDED_BY(d_default_mutex) = 0;
    CascadePixels d_default_image GUARDED_BY(d_default_mutex);
    std::string d_image_dir GUARDED_BY(d_default_mutex);
};
