#pragma once
// The directory walk's first half: listing the music folders and what they
// hold (songs with their file types and stamps, playlists, cover art), with
// no library at hand. It can run on a thread of its own while the song
// database is read, and hands out what it found folder by folder in the order
// the walk meets it; the scanner files it.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/file_types.h"
#include "scan/file_stamps.h"
#include "scan/scan_host.h"
#include "tags/coverart.h"

// A run of entries of one folder, as the walk met them between two of its
// subfolders.
struct SurveyedFolder {
    enum class Kind : uint8_t { SONG, M3U, PLS };
    // How a song's stamp compares with the one kept from the last walk (a
    // song whose stamp is the same is not handed out).
    enum class Since : uint8_t { UNKNOWN, CHANGED };  // UNKNOWN: no stamps were kept
    struct Item {
        uint32_t name_at;  // the name's first byte in `names`
        uint16_t name_length;
        Kind kind;
        Since since;        // a song's stamp against the last walk's
        _file_types* type;  // a song's file type; null for a playlist
    };
    std::string path;
    std::vector<Item> items;
    std::string names;  // the items' names, one after the other

    // The name of `item`, and its path in this folder.
    std::string name_of(const Item& item) const {
        return names.substr(item.name_at, item.name_length);
    }
    std::string path_of(const Item& item) const;
    LiravaCoverArt::Probe art;  // the cover-art file among the folder's names
};

// What the survey of one scan path found.
struct SurveyedRoot {
    bool opened = false;  // the scan path could be listed
    size_t songs = 0;     // song files found below it
};

// (device, inode) of each folder listed, so that each is listed once.
using WalkedFolders = std::set<std::pair<dev_t, ino_t>>;

class FolderSurvey {
  public:
    // Song files are those of `types`; `host` is asked before each entry
    // whether the scan must stop. The folders listed are added to `walked`;
    // one already there is not listed again.
    FolderSurvey(const LiravaFileTypes& types, LiravaScanHost* host, WalkedFolders* walked);

    // From now on each song's stamp is compared with `known`, which nothing
    // changes while the survey runs; a song whose stamp is the same is only
    // counted (see unchanged()), not handed out.
    void compare_with(const FileStamps* known) { d_known = known; }
    // True when the stamps were compared.
    bool compares() const { return d_known != nullptr; }
    // The songs left out because their stamps were the same.
    size_t unchanged() const { return d_unchanged; }
    // The key and stamp of every song file found so far.
    std::vector<FileStamps::Entry>& found() { return d_found; }

    // Lists `root` and every visible folder below it (symbolic links
    // followed, at most `max_depth` levels), handing each run of entries that
    // holds songs or playlists to `take`, in walk order. Says so when `root`
    // cannot be opened. Any thread, one survey at a time.
    SurveyedRoot survey(const char* root, int max_depth,
                        const std::function<void(SurveyedFolder&&)>& take);

  private:
    // Lists `dir`, already marked as walked, `depth` levels below the root.
    void survey_folder(const std::string& dir, int depth);

    const LiravaFileTypes& d_types;
    LiravaScanHost* d_host;
    WalkedFolders* d_walked;
    const FileStamps* d_known = nullptr;
    std::vector<FileStamps::Entry> d_found;
    size_t d_unchanged = 0;
    int d_max_depth = 0;
    SurveyedRoot d_root;
    const std::function<void(SurveyedFolder&&)>* d_take = nullptr;
};
