#pragma once
// What the walk saw of each song file, its size and modification time, kept
// in a file beside the song database. A start compares the files it finds
// with these stamps to tell which ones changed while the program was not
// running, without opening any of them. The file is only a hint: when it is
// missing or unreadable, songs already in the library count as unchanged, as
// they did before there were stamps.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/song_path.h"

// A file's size and modification time (nanoseconds since the epoch).
struct FileStamp {
    int64_t size = 0;
    int64_t mtime_ns = 0;

    bool operator==(const FileStamp& other) const {
        return size == other.size && mtime_ns == other.mtime_ns;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file `info` describes.
FileStamp file_stamp_of(const struct stat& info);

// The key a path's stamp is kept under: a 64-bit FNV-1a hash of its bytes.
uint64_t file_stamp_key(std::string_view path);
// file_stamp_key of a record's whole path, without forming it.
uint64_t file_stamp_key(const SongPath& path);

// The stamps of the library's song files, by key.
class FileStamps {
  public:
    // One path's key and stamp.
    struct Entry {
        uint64_t key;
        FileStamp stamp;
    };

    // Replaces the stamps by those saved at `path`. False, with no stamps
    // left, when the file is missing or is not a whole file of stamps (its
    // size, its marker and the order of its keys are checked).
    bool load(const std::string& path);
    // Writes the stamps to `path`, replacing the file whole; false when that
    // failed (the old file is then kept).
    bool save(const std::string& path);
    // The stamp kept under `key`, or null.
    const FileStamp* find(uint64_t key) const;
    // Keeps `stamp` under `key`, replacing any other.
    void set(uint64_t key, FileStamp stamp);
    // Forgets the stamp under `key`, if any.
    void erase(uint64_t key);
    // Replaces every stamp by `entries` (any order; of two entries with one
    // key, the later one is kept).
    void assign(std::vector<Entry> entries);
    // True when the stamps differ from those last loaded or saved.
    bool changed() const { return d_changed; }

  private:
    // Merges the stamps set and erased since into the sorted list.
    void merge();

    std::vector<Entry> d_sorted;                        // by key, each once
    std::unordered_map<uint64_t, FileStamp> d_overlay;  // later changes; size -1: erased
    bool d_changed = false;
};
