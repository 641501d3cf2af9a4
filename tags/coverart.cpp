// Finding cover-art files at scan time and naming the one a song recorded.

#include "tags/coverart.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "diag/log.h"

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

// What a directory listing tells of one name.
enum class Listed {
    PRESENT,  // listed exactly, and stat would find it
    ABSENT,   // no listed name could be it, whatever the file system's case rules
    ASK,      // only stat can tell
};

bool has_byte_above_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7f) return true;
    return false;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool ends_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equal_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

// Where `wanted` stands in `listing`. A file system that ignores case (FAT,
// exFAT, NTFS, ext4's casefold directories) may find a name listed in
// another case, and one that folds Unicode may match a name with bytes above
// ASCII ("STRASSE.jpg" for "Straße.jpg"); such names are left to stat. The
// pictures' extensions (".jpg", ".png", ".thm") fold to no other text, so a
// listed name that could match must end in the same extension.
Listed look_up(const std::vector<DirectoryEntry>& listing, std::string_view wanted) {
    size_t dot = wanted.rfind('.');
    std::string_view extension = wanted.substr(dot == std::string_view::npos ? 0 : dot);
    bool wanted_beyond_ascii = has_byte_above_ascii(wanted);
    bool unsure = false;
    for (const DirectoryEntry& entry : listing) {
        std::string_view name = entry.name;
        if (name == wanted) {
            // stat follows a link, which may dangle; an unknown type may be one.
            if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return Listed::PRESENT;
            unsure = true;
        } else if (equal_ignoring_ascii_case(name, wanted) ||
                   ((wanted_beyond_ascii || has_byte_above_ascii(name)) &&
                    ends_ignoring_ascii_case(name, extension))) {
            unsure = true;
        }
    }
    return unsure ? Listed::ASK : Listed::ABSENT;
}

// The search of probe, asking `present(path, name)` whether the cover-art
// file `name`, whose full path is `path`, is in `directory`.
template <typename Present>
LiravaCoverArt::Probe probe_with(const char* directory, Present present) {
    LiravaCoverArt::Probe found;
    if (!directory) return found;
    for (int index = 0; index < LiravaCoverArt::ART_NAME_COUNT; ++index) {
        const char* name = LiravaCoverArt::art_names[index];
        std::string path = std::string(directory) + "/" + name;
        if (!present(path, name)) continue;
        LIRAVA_LOG(tags_domain, 8, "locate: found cover art file %s\n", path.c_str());
        // Every name is tried: the last one found is the one recorded.
        found.file_field = index + 1;
    }
    if (found.file_field) return found;

    // A picture named after the directory: /music/Artist/Album/Album.jpg.
    std::string base(directory);
    if (!base.empty() && base.back() == '/') base.pop_back();
    size_t slash = base.rfind('/');
    if (slash == std::string::npos) return found;
    std::string name = base.substr(slash + 1) + DIRECTORY_PICTURE_SUFFIX;
    std::string path = base + "/" + name;
    if (present(path, name)) {
        LIRAVA_LOG(tags_domain, 8, "locate: found cover art file %s\n", path.c_str());
        found.directory_picture = true;
    }
    return found;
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
    return probe_with(directory,
                      [](const std::string& path, std::string_view) { return file_exists(path); });
}

LiravaCoverArt::Probe LiravaCoverArt::probe(const char* directory,
                                            const std::vector<DirectoryEntry>& listing) {
    return probe_with(directory, [&listing](const std::string& path, std::string_view name) {
        switch (look_up(listing, name)) {
            case Listed::PRESENT: return true;
            case Listed::ABSENT: return false;
            case Listed::ASK: break;
        }
        return file_exists(path);
    });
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
    return malloc_copy(std::string(song->path.folder()) + art_names[index]);
}

char* LiravaCoverArt::cover_art_file(const _obj_info* song) {
    if (!song) return nullptr;
    int field = static_cast<int>((song->flags & SONG_ART_FILE_MASK) >> SONG_ART_FILE_SHIFT);
    return cover_art_file(song, field - 1);
}
