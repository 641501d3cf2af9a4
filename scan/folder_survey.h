#pragma once
// The directory walk's first half: listing the music folders and what they
// hold (songs with their file types and stamps, playlists, cover art), with
// no library at hand. It can run on a thread of its own while the song
// database is read, and hands out what it found folder by folder in the order
// the walk meets it; the scanner files it.

#include <sys/types.h>

#include <cstddef>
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
    enum class Kind { SONG, M3U, PLS };
    struct Item {
        std::string name;
        Kind kind;
        _file_types* type;  // a song's file type; null for a playlist
        FileStamp stamp;    // a song's
    };
    std::string path;
    std::vector<Item> items;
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
    int d_max_depth = 0;
    SurveyedRoot d_root;
    const std::function<void(SurveyedFolder&&)>* d_take = nullptr;
};
