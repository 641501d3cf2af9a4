#pragma once
// A song's path as its record keeps it: the folder, pooled once for every
// song in it, and the name within it, each a 32-bit link. The whole path is
// formed when asked for. A stream address is kept the same way, split at its
// last slash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "library/text_link.h"

class SongPath {
  public:
    SongPath() = default;
    // No path.
    SongPath(std::nullptr_t) {}
    // Pools the folder of `path` (all up to and with its last slash) and its
    // name; null or a failure to pool (with the pool's message) leaves no path.
    SongPath& operator=(const char* path);
    SongPath& operator=(const std::string& path) { return *this = path.c_str(); }
    // The path whose folder (all up to and with its last slash; null for a
    // path without one) and name are pooled already; no path when `name` is null.
    static SongPath of_pooled(const char* folder, const char* name);

    explicit operator bool() const { return d_name.get() != nullptr; }
    // The whole path; empty when there is none.
    std::string str() const;
    // The folder with its final slash; empty for a path without a slash or
    // for no path.
    const char* folder() const;
    // The part after the last slash; null when there is no path.
    const char* name() const { return d_name; }
    // True when this is a path equal to `path`.
    bool equals(const char* path) const;
    // The same path: pooled halves are equal only when they are the same text.
    bool operator==(const SongPath& other) const {
        return d_folder.get() == other.d_folder.get() && d_name.get() == other.d_name.get();
    }
    // LiravaStringHash::hash_fun of the whole path, without forming it; 0 for none.
    uint32_t hash() const;

  private:
    TextLink d_folder;  // null for a path without a slash
    TextLink d_name;
};
