// Finding cover-art files at scan time and naming the one a song recorded.

#include "tags/coverart.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "diag/debug.h"

namespace {

constexpr const char* DIRECTORY_PICTURE_SUFFIX = ".jpg";

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A malloc'd copy of `text`; null when memory runs out.
char* malloc_copy(const std::string& text) {
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (copy) memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

const char* const LiravaCoverArt::art_names[] = {
    "cover.jpg",    "folder.jpg", "cover.thm",  "folder.thm",
    "CoverArt.jpg", "cover.png",  "folder.png", nullptr,
};
static_assert(std::size(LiravaCoverArt::art_names) == LiravaCoverArt::ART_NAME_COUNT + 1);

int LiravaCoverArt::locate(const char* directory, _obj_info* song) {
    if (!directory || !song) return 0;
    return record(probe(directory), song);
}

LiravaCoverArt::Probe LiravaCoverArt::probe(const char* directory) {
    Probe found;
    if (!directory) return found;
    for (int index = 0; index < ART_NAME_COUNT; ++index) {
        std::string path = std::string(directory) + "/" + art_names[index];
        if (!file_exists(path)) continue;
        LIRAVA_LOG(8, "locate: found cover art file %s\n", path.c_str());
        // Every name is tried: the last one found is the one recorded.
        found.file_field = index + 1;
    }
    if (found.file_field) return found;

    // A picture named after the directory: /music/Artist/Album/Album.jpg.
    std::string base(directory);
    if (!base.empty() && base.back() == '/') base.pop_back();
    size_t slash = base.rfind('/');
    if (slash == std::string::npos) return found;
    std::string path = base + base.substr(slash) + DIRECTORY_PICTURE_SUFFIX;
    if (file_exists(path)) {
        LIRAVA_LOG(8, "locate: found cover art file %s\n", path.c_str());
        found.directory_picture = true;
    }
    return found;
}

int LiravaCoverArt::record(const Probe& found, _obj_info* song) {
    if (found.file_field) {
        song->flags = (song->flags & ~SONG_ART_FILE_MASK) |
                      (static_cast<uint32_t>(found.file_field) << SONG_ART_FILE_SHIFT);
        return 1;
    }
    // Only a song that names no file takes the directory's picture.
    if ((song->flags & SONG_ART_FILE_MASK) || !found.directory_picture) return 0;
    song->flags |= SONG_ART_DIR;
    return 1;
}

char* LiravaCoverArt::cover_art_file(const _obj_info* song, int index) {
    if (!song || !song->path || index < 0 || index >= ART_NAME_COUNT) return nullptr;
    const char* slash = strrchr(song->path, '/');
    size_t directory_length = slash ? static_cast<size_t>(slash - song->path) + 1 : 0;
    return malloc_copy(std::string(song->path, directory_length) + art_names[index]);
}

char* LiravaCoverArt::cover_art_file(const _obj_info* song) {
    if (!song) return nullptr;
    int field = static_cast<int>((song->flags & SONG_ART_FILE_MASK) >> SONG_ART_FILE_SHIFT);
    return cover_art_file(song, field - 1);
}
