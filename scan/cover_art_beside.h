#pragma once
// Cover art for a song named by its path alone (a command-line file, a
// playlist entry): the pictures of its own directory.

#include "library/song.h"

// Records in `song`'s flags the cover-art file of the directory holding
// `path`, as the walk does for the songs it finds. Nothing for an internet
// address or a name without a directory.
void locate_cover_art_beside(const char* path, _obj_info* song);
