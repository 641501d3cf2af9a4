/*
 * Splits a path at its last slash into two pooled halves, then joins, compares or hashes them on
 * request; a null name means no path.
 */
#include "library/song_path.h"

#include <cstring>

#include "library/library_text.h"
#include "library/stringhash.h"

SongPath& SongPath::operator=(const char* path) {
    d_folder = nullptr;
    d_name = nullptr;
    if (!path) return *this;
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    char* folder = nullptr;
    if (slash) {
        // The slash stays with the folder: "/a/b.mp3" gives length 3, "/a/".
        folder = pool_text(path, static_cast<int>(name - path));
        if (!folder) return *this;
    }
    char* pooled_name = pool_text(name);
    if (!pooled_name) return *this;
    // Linked only once both halves are pooled, so a failure leaves no folder without a name.
    d_folder = folder;
    d_name = pooled_name;
    return *this;
}

SongPath SongPath::of_pooled(const char* folder, const char* name) {
    SongPath path;
    // Dropping the folder too keeps all empty paths equal under operator==.
    if (!name) return path;
    path.d_folder = folder;
    path.d_name = name;
    return path;
}

std::string SongPath::str() const {
    if (!d_name) return {};
    std::string path = folder();
    return path.append(d_name.get());
}

const char* SongPath::folder() const {
    const char* folder = d_folder;
    return folder ? folder : "";
}

bool SongPath::equals(const char* path) const {
    if (!d_name || !path) return false;
    const char* folder = this->folder();
    size_t folder_length = strlen(folder);
    // A folder match proves `path` is at least that long, so the offset stays inside it.
    return strncmp(path, folder, folder_length) == 0 && strcmp(path + folder_length, d_name) == 0;
}

uint32_t SongPath::hash() const {
    if (!d_name) return 0;
    return LiravaStringHash::hash_more(LiravaStringHash::hash_more(0, folder()), d_name);
}
