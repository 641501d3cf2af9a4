#pragma once
// The application object: start-up, shutdown, the state word through which
// every thread steers playback, the settings and the file-type table.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/now_playing.h"
#include "app/playback_control.h"
#include "app/player_control.h"
#include "app/remote_command_table.h"
#include "app/screen_control.h"
#include "app/slow_work.h"
#include "diag/debug.h"
#include "library/file_types.h"
#include "library/queue.h"
#include "library/queue_listener.h"
#include "library/queue_owner.h"
#include "library/stringhash.h"
#include "platform/app/cascade_app.h"
#include "platform/core/cascade_mutex.h"
#include "platform/core/cascade_settings.h"
#include "platform/core/cascade_string.h"
#include "platform/core/directory_lock.h"
#include "platform/image/cascade_pixels.h"
#include "scan/scan.h"
#include "scan/scan_host.h"
#include "tags/coverart.h"

constexpr const char* LIRAVA_VERSION_TEXT = "Lirava Music Player 0.5.02";
constexpr const char* LIRAVA_BUILD_DATE = "Dec 11 2006";
// The settings section of the framework's store.
constexpr const char* LIRAVA_SETTINGS_SECTION = "org.lirava.player";
constexpr int LIRAVA_MAX_SCAN_PATHS = 10;
constexpr int LIRAVA_NUM_MENUS = 13;
// Exit code of a run ended by a bad command line.
constexpr int LIRAVA_USAGE_ERROR = 2;
// Exit code of a run that could not bring up its screen (no system font).
constexpr int LIRAVA_SCREEN_ERROR = 3;

// The state word: bits 0x10..0x800 are the player command group, of which
// setting one clears the others.
constexpr unsigned long STATE_STARTING = 0x1;
constexpr unsigned long STATE_SCANNING = 0x2;
constexpr unsigned long STATE_STOP = 0x10;
constexpr unsigned long STATE_PLAY = 0x20;
constexpr unsigned long STATE_PAUSE = 0x40;
constexpr unsigned long STATE_NEXT = 0x80;
constexpr unsigned long STATE_PREVIOUS = 0x100;
constexpr unsigned long STATE_PLAYER_MASK = 0xff0;
// Player commands wait in the command queue (see send_command).
constexpr unsigned long STATE_COMMANDS = 0x2000;
constexpr unsigned long STATE_SCAN_ABORT = 0x4000;
constexpr unsigned long STATE_EXIT = 0x8000;

// The settings the options window edits.
struct _cfg_data {
    long shuffle = 0;
    long repeat = 0;
    // Shuffle plays each song once a round ("ShuffleRounds"; off by default,
    // so shuffle draws every song afresh).
    long shuffle_rounds = 0;
    // The music folders are watched after the start's scan ("WatchFolders";
    // on by default).
    long watch_folders = 1;
    long start_mode = 0;
    long use_id3lib = 0;
    long all_tracks_by_title = 0;
    long ignore_case = 0;
    CascadeString menu_name[LIRAVA_NUM_MENUS];
    long menu_enabled[LIRAVA_NUM_MENUS] = {};
    // A music path to save as the first one (the options window's directory
    // browser); empty: the stored paths stay as they are.
    CascadeString music_path;
};

// The application object. It answers the scanner (LiravaScanHost) and its
// queues (LiravaQueueListener), which know nothing of it otherwise.
class LiravaApp : public CascadeApp, public LiravaScanHost, public LiravaQueueListener {
  public:
    LiravaApp();
    // Shuts down through d_owned.
    ~LiravaApp() override = default;

    // --- start-up and shutdown ---
    bool OnAppInit() override;
    void OnAppExit() override;
    void OnActivate() override;
    void OnECPCommand(const CascadeString& command, CascadeString& reply) override;
    // A player command's reply waits until the player has carried it out
    // (at most a few seconds); "append" runs on the slow-work thread and is
    // answered when done; every other command is answered at once. The
    // synchronous OnECPCommand does all of it before it returns.
    void OnECPCommandDeferred(const CascadeString& command, ECPReply reply) override;

    // Applies the command line; false when start-up must end here (usage
    // text, -h, -z), after Terminate has been asked for.
    bool apply_command_line(int argc, char** argv);
    // Prints the usage text and asks the framework to terminate with
    // `exit_code` (0 for -h, LIRAVA_USAGE_ERROR for a bad command line).
    void usage(const char* prog, int exit_code = 0);
    // Deletes the three queues (threads joined) and then their song records.
    void delete_queues();
    // Creates the three queues (owned by the application) and their menus.
    void create_queues();
    // Adds the enabled root menus (d_cfg) to d_root_q.
    void setup_root_q_menus();
    // A root menu as d_root_q is given it: its name and its node flags.
    struct RootMenu {
        CascadeString name;
        unsigned long flags;
    };
    // The enabled root menus of d_cfg, in the order they are added.
    std::vector<RootMenu> root_menus() const;
    CascadeString get_image_dir() { return d_image_dir; }
    // Stores a copy of `path`; the eleventh is refused with a message.
    void set_scan_path(const char* path);
    void clear_scan_path();

    // --- the state word; each holds d_state_mutex while it works ---
    unsigned long state();
    bool is_state(unsigned long bits);
    // Both wake the threads waiting in wait_state; set_state also schedules a
    // repaint of the main window unless STATE_EXIT is set.
    unsigned long set_state(unsigned long bits);
    unsigned long clear_state(unsigned long bits);
    // Blocks until `until(word)` is true, asked with d_state_mutex held after
    // every change of the word and every wake_state_waiters (so it must take
    // no lock), or until `timeout_ms` passed when it is not negative. Returns
    // the word as last seen.
    unsigned long wait_state(const std::function<bool(unsigned long)>& until, long timeout_ms = -1);
    // Asks the screen, when there is one, to repaint the main window soon;
    // returns at once. Any thread.
    void request_redraw();
    // Makes the waiters of wait_state ask again: something they wait for
    // beside the word happened (the end of a song).
    void wake_state_waiters();

    // --- the player's command queue (player_commands.cpp) ---
    // Commands reach the player thread in the order sent, none lost: each is
    // queued with a sequence number (returned, counting from 1), and the
    // state word shows it at once (its bit replaces the player group's, as
    // set_state does) and has STATE_COMMANDS set while any waits. `command`
    // is one of STATE_PLAY, STATE_PAUSE, STATE_STOP, STATE_NEXT and
    // STATE_PREVIOUS. Any thread; takes d_state_mutex.
    uint64_t send_command(unsigned long command) EXCLUDES(d_state_mutex);
    // The player thread: takes the oldest command; false when none waits.
    bool take_command(unsigned long* command, uint64_t* sequence) EXCLUDES(d_state_mutex);
    // The player thread: every command up to `sequence` has taken effect.
    // Calls the callbacks of when_command_done that were waiting for them,
    // on this thread, without a lock held.
    void command_done(uint64_t sequence) EXCLUDES(d_state_mutex);
    // Calls `done` once the command `sequence` has taken effect: at once
    // (on this thread) when it has, or when no player thread runs; else on
    // the player thread when it reports it, or when the player ends.
    void when_command_done(uint64_t sequence, std::function<void()> done) EXCLUDES(d_state_mutex);
    // The player thread has ended: calls every callback still waiting.
    void abandon_commands() EXCLUDES(d_state_mutex);
    // When the word has one of `bits`, replaces the player group with
    // `replacement` (the player's "next" becomes "play" unless a later
    // command showed something else). Returns the word.
    unsigned long replace_state(unsigned long bits, unsigned long replacement)
        EXCLUDES(d_state_mutex);

    // What play, pause, stop, next, previous, shuffle, repeat and volume do:
    // the one place that decides, for keys, windows and control commands.
    LiravaPlaybackControl d_playback{*this};
    // Runs the control commands' slow work (see OnECPCommandDeferred).
    LiravaSlowWork d_slow_work;

    // --- scanning; framework thread ---
    // Starts d_scanner for one run; false (nothing started) when it cannot.
    bool start_scanner() EXCLUDES(d_rescan_mutex);
    // The options window's Scan Now: stops playback, makes d_next_scan_path
    // the first scan path when set, and runs the scanner in rescan mode, whose
    // run first empties the three queues and adds their menus again from d_cfg
    // as it is now (rescan_begins). A scan still running is asked to stop and
    // all this follows once it has ended (scan_finished posts it), so the
    // framework thread never waits for a walk or for the emptying; a request
    // made while one is pending joins it.
    void rescan_library() EXCLUDES(d_rescan_mutex);
    // True while a scan started by start_scanner has not reported its end.
    bool scan_active() EXCLUDES(d_rescan_mutex);
    // True while a scan runs or a Scan Now waits to start one: false once
    // the rescan asked for has ended (or could not start).
    bool scan_running_or_due() EXCLUDES(d_rescan_mutex);
    // The directory that becomes the first scan path at the next rescan
    // (saved by the options window); empty: the paths stay.
    CascadeString d_next_scan_path;

    // --- what the scanner asks (LiravaScanHost) ---
    LiravaQueue* library_queue() override { return d_root_q; }
    LiravaQueue* once_queue() override { return d_once_q; }
    const LiravaFileTypes& file_types() override { return d_file_types; }
    const char* file_format() override { return d_file_format.c_str(); }
    char* database_path() override { return d_database_path; }
    // STATE_SCAN_ABORT is set.
    bool scan_aborted() override;
    // Set and clear STATE_SCANNING; scan_finished also posts a pending
    // rescan to the framework thread.
    void scan_started() override;
    void scan_finished() override EXCLUDES(d_rescan_mutex);
    // Scanner thread: empties the three queues (the library's records forget
    // their filing; emptying waits for the player to leave the entry it plays,
    // which the rescan asked to stop) and adds the menus saved for this run.
    void rescan_begins() override EXCLUDES(d_rescan_mutex);
    // Interrupt `stream` when STATE_SCAN_ABORT is set (at once when it is).
    void watch_for_abort(CascadeStream* stream) override EXCLUDES(d_abort_mutex);
    void unwatch_for_abort(CascadeStream* stream) override EXCLUDES(d_abort_mutex);

    // --- what the queues report (LiravaQueueListener) ---
    // The end of the once queue hands over to the play queue or the library
    // when they have songs (true: the once queue clears itself). Otherwise, in
    // background mode or with -x, ends the program (false); else stops
    // playback.
    bool queue_ended(LiravaQueue* queue) override;
    // Stops playback.
    void playing_entry_deleted(LiravaQueue* queue) override;

    // A copy of a song record that other threads may be writing: taken under
    // the locks of the three queues, since a writer holds the lock of the
    // queue it files into (the scanner) or plays from (the player). Takes
    // those locks; the caller holds none of them.
    _obj_info copy_song_record(const _obj_info& record);

    // --- the song playing, track time and playlist export ---
    // The player's description of the song playing (see now_playing.h).
    LiravaNowPlaying d_now_playing;
    // The playback position in milliseconds, from the audio player's client.
    void update_track_time(unsigned long position_ms);
    // "elapsed / duration" of the song playing (see time_text).
    CascadeString track_time();
    // What the audio of the MP3 file at `path` measures, read once: its
    // duration and its bitrate in bit/s (the average for VBR); false, both
    // left alone, for unreadable audio.
    static bool measure_mp3(const char* path, unsigned long* duration_ms, long* bitrate);
    // True when the song's type is the codec "MP3" (any case).
    bool is_mp3(const _obj_info* song);
    // What exporting the play queue came to, for the screen to say.
    struct PlaylistExport {
        enum Outcome { SAVED, EMPTY_QUEUE, FAILED };
        Outcome outcome = FAILED;
        // The file written (made absolute), or the one that could not be;
        // empty when nothing was tried.
        std::string file;
    };
    // Writes the play queue as an extended M3U file at `path`, or beside it
    // as PATH_0.m3u, PATH_1.m3u, ... when that name is taken. Nothing for an
    // empty play queue; a message when the file cannot be opened or written
    // completely, and then FAILED.
    PlaylistExport save_playlist_M3U(char* path);
    // Reads one line of `file` into `buffer` (`size` bytes, at most size - 1
    // characters, carriage returns dropped but counted); the count stored, or
    // -1 when the end of the file stopped it (what was read is kept).
    static int getline(FILE* file, char* buffer, int size);

    // --- remote commands ---
    // Carries out one control-channel command (see app/remote_command_table.h)
    // and fills `reply`; returns what is left to do before the reply goes.
    RemoteOutcome run_remote_command(const CascadeString& command, CascadeString& reply);
    // The enumeration callback of "dump": appends "artist/album/title\n" of
    // `song` to the CascadeString at `text`.
    static void list_queue(_obj_info* song, void* text);
    // The "background" command: deletes the main window and enters background
    // mode; without a main window, leaves background mode and brings a new
    // one up (it stays in background mode when the window cannot be made).
    void background();

    // --- settings ---
    void lirava_settings();
    void default_settings(CascadeSettings& settings);
    // Saves d_cfg (the six settings, the thirteen menus and, when set, the
    // first music path) and stores the section at once. False, with a
    // message, when it cannot be stored: the store then keeps the old values.
    bool update_lirava_settings();
    // -z: deletes the settings section, writes the defaults, prints
    // "Settings reset to default." and asks the framework to terminate.
    void reset_settings();
    // Resolves a relative data path against the application's data directory;
    // returns a malloc'd text.
    char* resolve_data_path(const char* path);
    // Locks the data directory for the life of the process (see
    // CascadeDirectoryLock); called first thing at start-up.
    void lock_data_directory();
    // When no other player holds the data directory: removes the temporary
    // files that interrupted writes of the database, its damaged copy and the
    // settings left behind; then shares the lock. Needs the settings read.
    void remove_abandoned_temporaries();

    // --- file types ---
    // Gives each entry of d_file_types its tag reader: the built-in ID3 reader
    // (or id3lib's with `use_id3lib`) for mp3 and tta, LiravaStreamInfo's for
    // streams, the tag processor for every other type.
    void fix_extension_table(unsigned char use_id3lib);

    unsigned long d_state GUARDED_BY(d_state_mutex) = 0;
    // The player thread; null until started (and in tests without one).
    LiravaPlayerControl* d_player = nullptr;
    // Makes the player thread; without one OnAppInit starts none.
    LiravaPlayerFactory d_player_factory;
    // The screen, made in OnAppInit by d_screen_factory (without a factory
    // there is none: the program runs as in background mode). Set before the
    // threads start and cleared after they end.
    LiravaScreenControl* d_screen = nullptr;
    LiravaScreenFactory d_screen_factory;
    // Result of the last song that ended (CascadeAudioPlayer::PlaybackResult).
    std::atomic<long> d_playback_result{0};
    std::atomic<long> d_songs_played{0};
    // Cover art of the song playing, handed from the player thread to the
    // screen as plain memory: the player decodes a picture of its own and
    // sets it; the main window takes it when the serial has moved and makes
    // its own bitmap of it on the framework thread. Leaf lock.
    void set_album_art(CascadePixels picture) EXCLUDES(d_album_art_mutex);
    // The cover art set last, or null when none; `serial` is set to the
    // number of its setting.
    std::shared_ptr<const CascadePixels> album_art(unsigned long* serial) const
        EXCLUDES(d_album_art_mutex);
    mutable CascadeMutex d_album_art_mutex;
    std::shared_ptr<const CascadePixels> d_album_art GUARDED_BY(d_album_art_mutex);
    unsigned long d_album_art_serial GUARDED_BY(d_album_art_mutex) = 0;
    // Loads the cover art of a song (any thread); its default image comes
    // from d_image_dir.
    LiravaCoverArt d_cover_art;
    CascadeString d_image_dir;
    LiravaQueue* d_root_q = nullptr;
    LiravaQueue* d_play_q = nullptr;
    LiravaQueue* d_once_q = nullptr;
    // The queue the player takes songs from; written by the player thread and
    // by the remote commands (only while null).
    std::atomic<LiravaQueue*> d_active_q{nullptr};
    char* d_scan_paths[LIRAVA_MAX_SCAN_PATHS] = {};
    char* d_database_path = nullptr;
    char* d_favorite_path = nullptr;
    char* d_playlist_path = nullptr;
    long d_shuffle = 0;
    long d_repeat = 1;
    LiravaDebug* d_debug = nullptr;
    unsigned char d_use_id3lib = 0;
    LiravaFileTypes d_file_types;
    LiravaStringHash d_strings;
    unsigned char d_files_mode = 0;
    CascadeString d_file_format;
    long d_background = 0;
    long d_play_queue_only = 0;
    long d_exit_when_done = 0;
    LiravaScan* d_scanner = nullptr;
    _cfg_data d_cfg;
    long d_num_scan_paths = 0;
    unsigned char d_skip_scan = 0;        // -n
    unsigned char d_ignore_database = 0;  // -i, -f
    CascadeMutex d_state_mutex;
    std::condition_variable_any d_state_changed;
    // A command queued for the player (see send_command).
    struct QueuedCommand {
        uint64_t sequence;
        unsigned long command;
    };
    std::deque<QueuedCommand> d_commands GUARDED_BY(d_state_mutex);
    uint64_t d_commands_sent GUARDED_BY(d_state_mutex) = 0;
    uint64_t d_commands_done GUARDED_BY(d_state_mutex) = 0;
    bool d_player_ended GUARDED_BY(d_state_mutex) = false;
    // Callbacks of when_command_done waiting for their command.
    std::vector<std::pair<uint64_t, std::function<void()>>> d_command_waiters
        GUARDED_BY(d_state_mutex);

  private:
    // The part of rescan_library that runs once no scan is running.
    void empty_and_rescan() EXCLUDES(d_rescan_mutex);

    // A scan was started and has not finished; a rescan waits for its end.
    // Leaf lock: nothing else is taken while it is held.
    CascadeMutex d_rescan_mutex;
    bool d_scan_active GUARDED_BY(d_rescan_mutex) = false;
    bool d_rescan_pending GUARDED_BY(d_rescan_mutex) = false;
    // The root menus the next rescan run lays out, taken from d_cfg when the
    // run is started (the options window may change d_cfg meanwhile).
    std::vector<RootMenu> d_rescan_menus GUARDED_BY(d_rescan_mutex);

    // Interrupts every stream watched for STATE_SCAN_ABORT.
    void interrupt_watched_streams() EXCLUDES(d_abort_mutex);

    // Streams that STATE_SCAN_ABORT interrupts (a playlist fetched over HTTP).
    // d_abort_mutex is taken before d_state_mutex and before a stream's own
    // lock, never inside either.
    CascadeMutex d_abort_mutex;
    std::vector<CascadeStream*> d_abort_streams GUARDED_BY(d_abort_mutex);

    // Everything the application creates and owns, in one place; its
    // destructor is the shutdown order.
    class Owned {
      public:
        explicit Owned(LiravaApp& app) : d_app(app) {}
        // Ends the slow work, joins the scanner, then the player (STATE_EXIT
        // set), deletes the screen, the trees and then their records, frees
        // the texts the settings gave, ends the debug object and uninstalls
        // the string pool, in this order.
        ~Owned();
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;

        // Released last: every writer has finished by then.
        std::unique_ptr<CascadeDirectoryLock> data_lock;
        std::unique_ptr<LiravaDebug> debug;
        LiravaQueueOwner queues;
        std::unique_ptr<LiravaScan> scanner;
        std::unique_ptr<LiravaPlayerControl> player;
        std::unique_ptr<LiravaScreenControl> screen;

      private:
        LiravaApp& d_app;
    };
    // Declared after every member it frees, so it goes before them.
    Owned d_owned{*this};
};

// The text of a time in milliseconds: "MM:SS", or "HH:MM:SS" from 100 minutes
// on (75 minutes read 75:00).
std::string time_text(unsigned long ms);
