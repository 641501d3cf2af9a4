#pragma once
// The application object: start-up, shutdown, the state word through which
// every thread steers playback, the settings and the file-type table.

#include <atomic>
#include <memory>

#include "app/debug.h"
#include "library/file_types.h"
#include "library/queue.h"
#include "library/queue_listener.h"
#include "library/queue_owner.h"
#include "library/stringhash.h"
#include "platform/cascade_app.h"
#include "platform/cascade_mutex.h"
#include "platform/cascade_settings.h"
#include "platform/cascade_string.h"
#include "scan/scan.h"
#include "scan/scan_host.h"

constexpr const char* LIRAVA_VERSION_TEXT = "Lirava Music Player 0.5.02";
constexpr const char* LIRAVA_BUILD_DATE = "Dec 11 2006";
// The settings section of the framework's store.
constexpr const char* LIRAVA_SETTINGS_SECTION = "org.lirava.player";
constexpr int LIRAVA_MAX_SCAN_PATHS = 10;
constexpr int LIRAVA_NUM_MENUS = 13;
// Exit code of a run ended by a bad command line.
constexpr int LIRAVA_USAGE_ERROR = 2;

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
constexpr unsigned long STATE_SCAN_ABORT = 0x4000;
constexpr unsigned long STATE_EXIT = 0x8000;

// The settings the options window edits.
struct _cfg_data {
    long shuffle = 0;
    long repeat = 0;
    long start_mode = 0;
    long use_id3lib = 0;
    long all_tracks_by_title = 0;
    long ignore_case = 0;
    CascadeString menu_name[LIRAVA_NUM_MENUS];
    long menu_enabled[LIRAVA_NUM_MENUS] = {};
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
    CascadeString get_image_dir() { return d_image_dir; }
    // Stores a copy of `path`; the eleventh is refused with a message.
    void set_scan_path(const char* path);
    void clear_scan_path();

    // --- the state word; each holds d_state_mutex while it works ---
    unsigned long state();
    bool is_state(unsigned long bits);
    unsigned long set_state(unsigned long bits);
    unsigned long clear_state(unsigned long bits);

    // --- what the scanner asks (LiravaScanHost) ---
    LiravaQueue* library_queue() override { return d_root_q; }
    LiravaQueue* once_queue() override { return d_once_q; }
    const LiravaFileTypes& file_types() override { return d_file_types; }
    const char* file_format() override { return d_file_format.c_str(); }
    char* database_path() override { return d_database_path; }
    // STATE_SCAN_ABORT is set.
    bool scan_aborted() override;
    // Set and clear STATE_SCANNING.
    void scan_started() override;
    void scan_finished() override;

    // --- what the queues report (LiravaQueueListener) ---
    // In background mode ends the program (false); otherwise stops playback.
    bool queue_ended(LiravaQueue* queue) override;
    // Stops playback.
    void playing_entry_deleted(LiravaQueue* queue) override;

    // --- settings ---
    void lirava_settings();
    void default_settings(CascadeSettings& settings);
    void update_lirava_settings();
    // -z: deletes the settings section, writes the defaults, prints
    // "Settings reset to default." and asks the framework to terminate.
    void reset_settings();
    // Resolves a relative data path against the application's data directory;
    // returns a malloc'd text.
    char* resolve_data_path(const char* path);

    // --- file types ---
    // Gives each entry of d_file_types its tag reader: the built-in ID3 reader
    // (or id3lib's with `use_id3lib`) for mp3 and tta, none for streams, the
    // tag processor for every other type.
    void fix_extension_table(unsigned char use_id3lib);

    unsigned long d_state GUARDED_BY(d_state_mutex) = 0;
    CascadeString d_image_dir;
    LiravaQueue* d_root_q = nullptr;
    LiravaQueue* d_play_q = nullptr;
    LiravaQueue* d_once_q = nullptr;
    LiravaQueue* d_active_q = nullptr;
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

  private:
    // Everything the application creates and owns, in one place; its
    // destructor is the shutdown order.
    class Owned {
      public:
        explicit Owned(LiravaApp& app) : d_app(app) {}
        // Joins the scanner, deletes the trees and then their records, frees
        // the paths the settings gave, ends the debug object and uninstalls
        // the string pool, in this order.
        ~Owned();
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;

        std::unique_ptr<LiravaDebug> debug;
        LiravaQueueOwner queues;
        std::unique_ptr<LiravaScan> scanner;

      private:
        LiravaApp& d_app;
    };
    // Declared after every member it frees, so it goes before them.
    Owned d_owned{*this};
};

// The application object; valid while one exists.
inline LiravaApp* lirava_app() {
    return static_cast<LiravaApp*>(CascadeApp::GetApp());
}
