#pragma once
// The scanner thread: reads the song database, walks the music directories (or
// loads the files given on the command line), reads each file's tags, names
// songs without tags from their path, files them under the library's menus and
// writes the database back.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "library/file_types.h"
#include "library/queue.h"
#include "library/song.h"
#include "platform/core/cascade_mutex.h"
#include "platform/core/cascade_thread.h"
#include "platform/net/cascade_http_stream.h"
#include "scan/file_stamps.h"
#include "scan/folder_events.h"
#include "scan/folder_poll.h"
#include "scan/folder_survey.h"
#include "scan/scan_host.h"
#include "tags/coverart.h"
#include "tags/genres.h"
#include "tags/id3/id3_parse.h"

constexpr int SCAN_MAX_DEPTH = 64;          // directories nested deeper are not walked
constexpr int PLAYLIST_PATH_BUFFER = 4096;  // a resolved playlist entry, its NUL included

// How a PLS is fetched over HTTP: at most 1 MiB, and the whole fetch within
// the total timeout, however slowly or endlessly the server answers.
constexpr CascadeHTTPStream::Limits PLS_FETCH_LIMITS = {
    .connect_timeout_ms = 10000,
    .stall_timeout_ms = 10000,
    .max_redirects = 5,
    .max_bytes = 1024 * 1024,
    .total_timeout_ms = 20000,
};
// Header of the song database file (little-endian on disk).
struct _db_header {
    uint32_t version;
    uint32_t count;
};

constexpr uint32_t DB_VERSION = 0x306;
constexpr uint32_t DB_VERSION_0_3 = 0x00332E30;  // "0.3\0": read, never written
constexpr size_t DB_HEADER_SIZE = 8;
constexpr size_t DB_RECORD_FIXED_SIZE = 32;
constexpr size_t DB_MAX_TEXT_BYTES = 65534;  // with its NUL, a text fits a 16-bit length
// The copy of a damaged database kept beside it: its path and this.
constexpr const char* DB_DAMAGED_COPY_SUFFIX = ".damaged";
// The file stamps kept beside the database (scan/file_stamps.h): its path and this.
constexpr const char* DB_STAMPS_SUFFIX = ".stamps";

// Where write_song_data writes: the open file, the number of records
// written to it so far, and the room a record is formed in.
struct _db_writer {
    FILE* file;
    uint32_t count;
    std::vector<unsigned char> record;
};

class LiravaScan : public CascadeThread {
  public:
    // Takes its owner (which outlives it), the scan paths (read afresh on
    // every run), their count, and the -n, -i/-f, -f and rescan flags in that
    // order.
    LiravaScan(LiravaScanHost* host, char** paths, int num_paths, bool skip_scan, bool ignore_db,
               bool files_mode, bool update);
    // Ends the watching and waits for a run still in progress.
    ~LiravaScan() override;

    // Walks `dir` and its subdirectories into the root queue: each directory
    // once per run (symbolic links are followed), hidden ones never, at most
    // SCAN_MAX_DEPTH levels deep. Stops early when the host asks.
    void start_scan(char* dir);
    // Reads and files one music file into the root queue, recording `art`,
    // the cover art of its directory; an unusable file is dropped (and
    // counted as bad).
    void add_file(char* path, _file_types* type, const LiravaCoverArt::Probe& art);
    // Loads one command-line file, stream address (http or https) or playlist
    // (M3U, PLS, or PLS over HTTP) into the once queue.
    void load_files(char* path);
    // 1 when the record is usable: gaps are filled from the path pattern, then
    // a missing title from the file name without its extension, a missing
    // artist or album with MISSING_TEXT, a missing genre with "Unknown";
    // numeric genres are named. 0 when it must be dropped (no path; counted
    // in the root queue's d_num_bad_tags). `path` is the record's path, or
    // null to have it formed from the record when it is needed.
    int validate_tags(_obj_info* info, char* path);
    // Fills empty record fields from `path` by the file-format pattern.
    void parse_path(char* path, _obj_info* info);
    // 1 when `path` is longer than `extension` and ends with it, ignoring case.
    int check_extension(char* path, char* extension);

    // --- playlists (entries go to the library under the playlist `name`
    // without its extension; in files mode, or without a name, as with the
    // playlists of the command line and of remote commands, to the once queue)
    // ---
    // Imports the M3U file at `path`, found in directory `dir`; `name` is the
    // file's name. A file that cannot be opened is reported and skipped; so is
    // each entry that cannot be filed. Stops when the host asks.
    void add_m3u(char* dir, char* name, char* path);
    // The same for a PLS file.
    void add_pls(char* dir, char* name, char* path);
    // Fetches a PLS over HTTP within `limits` (or a stop request) and imports
    // its entries into the once queue. A failed fetch is reported.
    void add_pls_http(char* url, const CascadeHTTPStream::Limits& limits = PLS_FETCH_LIMITS);
    // Adds one PLS entry (a path relative to `dir`, an absolute one or an
    // address) with its Title and Length (seconds; not positive: unknown) to
    // `playlist`. An entry of unknown type or whose tags cannot be read is
    // dropped.
    void add_pls_file(char* dir, char* playlist, char* entry, char* title, int length);

    // --- song database ---
    // Writes the queue's records and playlists to a temporary file beside
    // `path`, flushed to disk and renamed over it: on any failure the old file
    // stays as it was and the temporary file is removed. True when the new
    // file is in place.
    bool write_database(char* path, LiravaQueue* queue);
    // Writes one record to `writer` (a _db_writer*) and counts it; the
    // enumeration callback of write_database. Texts longer than
    // DB_MAX_TEXT_BYTES are clipped; empty texts are stored as absent.
    static void write_song_data(_obj_info* info, void* writer);
    // 1 when the file was read (even partly), 0 when there is no usable file.
    // Reads the file whole into memory first. Sets d_database_damaged when
    // records were lost to damage, and then keeps a copy of the file as
    // `path` + ".damaged" (replacing an older copy).
    int read_database(char* path, LiravaQueue* queue);
    // Reads the records of the file `bytes` (`size` bytes, header included)
    // into `queue`: up to header->count records, and on while records follow
    // them. 1 on success or a short file, 0 on abort. A damaged record is
    // dropped alone: when its lengths cannot be trusted, reading goes on at
    // the next offset that holds a whole record with a matching checksum.
    // Sets d_database_damaged when anything was dropped, skipped or missing.
    int read_database_1(const unsigned char* bytes, size_t size, _db_header* header,
                        LiravaQueue* queue);

    // --- watching the folders ---
    // Ends the watching of the run in progress (see d_watch), or keeps the
    // run from beginning to watch; the run then ends. Any thread.
    void stop_watching() EXCLUDES(d_watch_mutex);

    // Held for a whole run so that runs never overlap.
    static CascadeMutex scan_mtx;

    LiravaScanHost* d_host;
    char** d_paths;
    int d_num_paths;
    bool d_skip_scan;
    bool d_files_mode;
    bool d_ignore_db;
    LiravaID3 d_id3;
    bool d_update;
    // Set by read_database when the file it read was damaged: the run then
    // walks the directories even with -n, so that the write that follows
    // loses nothing a scan can find again.
    bool d_database_damaged = false;
    // After its walk a run (not in files mode) goes on watching the scan
    // paths, and files what is added, changed, renamed or removed there,
    // until stop_watching or the host's stop request.
    bool d_watch = false;
    // The most directories watched (0: as many as the system allows); with
    // more, the run looks at the folders' modification times instead.
    size_t d_watch_limit = 0;
    // The folders watched now (-1: none, the run does not watch), and whether
    // they are looked at by their times rather than watched. Any thread reads.
    std::atomic<long> d_folders_watched{-1};
    std::atomic<bool> d_watching_by_times{false};

  protected:
    // One complete run.
    void ThreadProc() override;

  private:
    // What a playlist says of an entry besides its path.
    struct PlaylistHints {
        char* title = nullptr;        // pooled
        bool title_replaces = false;  // M3U: over the record's title; PLS: only when it has none
        long seconds = 0;             // not positive: unknown
    };
    // Reads the record of one playlist entry (`path`, of file type `type`),
    // completes it with `hints` and files it under `playlist` (see add_m3u).
    // An entry whose tag reader fails is named from its path when
    // `keep_untagged` holds and dropped otherwise; one that validate_tags
    // rejects is dropped. False when the entry was dropped.
    bool file_playlist_entry(const char* playlist, char* path, _file_types* type,
                             const PlaylistHints& hints, bool keep_untagged);
    // Imports the local playlist `path` named on the command line or by a
    // remote command into the once queue; other extensions load nothing.
    void load_playlist(char* path, const char* extension);
    // The playlist names that the first copies of records carry. A record's
    // first copy is its library copy, written in path-hash order with the name
    // of the last playlist it was written under; its playlist copies follow,
    // each playlist in its own order. Filing the first copy's playlist at once
    // would put the playlist in path-hash order, so it is filed after the
    // whole file was read, where the playlist copies have already placed it
    // (or, without such a copy, at the playlist's end).
    struct PlaylistClaims {
        std::unordered_set<const _obj_info*>
            seen;  // records whose first playlist-marked copy was read
        std::vector<std::pair<_obj_info*, char*>> deferred;  // record, pooled playlist name
    };
    // Library records adopted from the database, waiting to be filed
    // together (LiravaQueue::add_child_nodes); room for a batch is kept.
    struct UnfiledSongs {
        std::vector<_obj_info*> songs;
        // True when `live` waits here.
        bool holds(const _obj_info* live) const;
        // Files every song waiting, in the order they came.
        void file(LiravaQueue* queue);
    };
    // Files one record read from the database into `queue`, or drops it (no
    // path, rejected by validate_tags, in no tree); false when no live record
    // can be made; `path_hash` is the hash of its path. A library record
    // waits in `unfiled` until a batch is full; a record is only read against
    // its song once that song is filed.
    bool file_stored_record(_obj_info record, uint32_t path_hash, LiravaQueue* queue,
                            PlaylistClaims& claims, UnfiledSongs& unfiled);
    // Files the deferred playlist claims in the order they were read.
    static void file_playlist_claims(const PlaylistClaims& claims, LiravaQueue* queue);
    // What the walk of a start or a rescan found, and what it found changed.
    struct WalkTally {
        // Songs the database holds are compared with the stamps instead of
        // being read again (a start with the database).
        bool compare = false;
        std::vector<FileStamps::Entry> found;  // every song file found, with its stamp
        std::vector<std::string> changed;      // songs held whose file changed since
        size_t held_found = 0;                 // songs held (or last seen) that the walk found
    };
    // Files one run of a folder's entries: songs are read and filed (or,
    // with `tally`, compared first and counted there), playlists imported.
    // Stops when the host asks.
    void file_folder(const SurveyedFolder& folder, WalkTally* tally);
    // Walks the scan paths into the library, the survey on a thread of its
    // own while `read_database` (when given) reads the song database and
    // says whether it could. A start with the database then compares:
    // songs whose files changed are read again, and those whose files are
    // gone leave, except below a scan path that holds no songs at all (an
    // unmounted drive, say), whose songs are kept.
    void walk_scan_paths(const std::function<bool()>& read_database);
    // Takes the songs that changed or went while the program was not running
    // into the library (see walk_scan_paths).
    void reconcile_walk(WalkTally& tally, const std::vector<SurveyedRoot>& roots);
    // Writes the song database and, once a walk saw every song file, their
    // stamps beside it.
    void save_library();
    // The filed records of `library` below `dir` (directly in it: `direct_only`).
    static std::vector<_obj_info*> filed_records_under(LiravaQueue* library, const std::string& dir,
                                                       bool direct_only);

    // Watches the scan paths until stopped (see d_watch).
    void watch_folders() EXCLUDES(d_watch_mutex);
    // Files one batch of changes: what left or changed leaves the library in
    // one pass, then what came or changed is read and filed, new folders are
    // walked and watched (by `events`, or remembered by `poll`).
    void apply_folder_changes(const FolderChanges& changes, FolderEvents* events, FolderPoll* poll);
    // Adds to `changes` what differs between the directory `dir` and the
    // library: files not filed, filed songs whose file is gone, folders
    // `poll` does not know, known folders that are gone.
    void compare_folder(const std::string& dir, const FolderPoll& poll, FolderChanges* changes);
    // Reads the playlist `path` again in place of the one of the same name;
    // `gone`: only removes it.
    void refile_playlist(const std::string& path, bool gone);

    CascadeMutex d_watch_mutex;
    FolderEvents* d_events GUARDED_BY(d_watch_mutex) = nullptr;
    bool d_watch_stopped GUARDED_BY(d_watch_mutex) = false;

    // (device, inode) of every directory walked in this run.
    WalkedFolders d_walked;
    // The stamps of the song files, as the last walk and the watching saw
    // them; complete once a walk has seen every song file.
    FileStamps d_stamps;
    bool d_stamps_complete = false;
};
