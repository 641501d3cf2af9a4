#pragma once
// The song record: one per file or stream address, shared by every tree node
// that shows the song. Its texts are links into the string pool, never owned
// or freed by the record. The records that nodes and path hashes link to come
// from one region (a queue's alloc_song_info); a record kept elsewhere (a
// copy, a tag reader's scratch record) is never linked, but its texts are
// pooled all the same.
//
// Locks: a record not yet filed in a tree belongs to the thread that made it.
// Once filed (any SONG_IN_TREE_MASK bit), its fields are written only under
// the d_mutex of a queue that holds an entry for it: the scanner's rewrite
// under the library's (whose path hash holds it), the player's duration and
// play count under the lock of the queue it plays from.

#include <cstdint>

#include "library/slab_link.h"
#include "library/song_path.h"
#include "library/text_link.h"

struct _obj_info {
    uint32_t flags;     // SONG_* bits below
    uint32_t track;     // bits 0-15 track number (0 = none), bits 16-31 play count
    uint32_t duration;  // milliseconds; 0 = not yet known
    TextLink artist;    // null when absent
    TextLink album;     // null when absent
    TextLink title;     // null when absent
    TextLink genre;
    TextLink year;
    SongPath path;      // file path or stream address; the record's key
    TextLink playlist;  // playlist the record was last written under, or null
};

// Every queue's records: room for 16 million songs.
template <>
inline SlabRegion& slab_region_of<_obj_info>() {
    static SlabRegion& region = *new SlabRegion(sizeof(_obj_info), 1u << 24);
    return region;
}

constexpr uint32_t SONG_TYPE_MASK = 0xffff;       // file-type code of the codec name
constexpr uint32_t SONG_ART_FILE_MASK = 0xf0000;  // 1 + index of the cover-art file name
constexpr uint32_t SONG_ART_FILE_SHIFT = 16;
constexpr uint32_t SONG_ART_ID3 = 0x100000;         // ID3v2 tag holds a JPEG or PNG picture
constexpr uint32_t SONG_ART_DIR = 0x200000;         // a picture named after the directory
constexpr uint32_t SONG_ART_TAG = 0x400000;         // the tag processor found a picture
constexpr uint32_t SONG_IN_LIBRARY = 0x1000000;     // filed under the root queue's menus
constexpr uint32_t SONG_IN_PLAYLIST = 0x2000000;    // an entry of a playlist
constexpr uint32_t SONG_IN_TREE_MASK = 0xff000000;  // any of these: the record is in a tree

constexpr uint32_t TRACK_NUMBER_MASK = 0xffff;
constexpr uint32_t TRACK_PLAY_COUNT_ONE = 0x10000;
