/*
 * Reduces a song's path to its directory and hands that to LiravaCoverArt::locate.
 */
#include "scan/cover_art_beside.h"

#include <cstring>
#include <string>

#include "scan/stream_info.h"
#include "tags/coverart.h"

void locate_cover_art_beside(const char* path, _obj_info* song) {
    const char* slash = strrchr(path, '/');
    if (is_stream_address(path) || !slash) return;
    // The slash is kept: "/music/a.mp3" gives "/music/".
    std::string dir(path, static_cast<size_t>(slash + 1 - path));
    LiravaCoverArt::locate(dir.c_str(), song);
}
