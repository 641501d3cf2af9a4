// The application's settings: one section of the framework's store, read once
// at start-up, written when missing or out of date, by -z and by the options
// window's save.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"

namespace {

// Raising this makes the next start run default_settings over a store holding a lower version,
// which replaces the user's values for the keys written there. A stored 772 is rewritten, while
// 773 or above is kept as it is.
constexpr long SETTINGS_VERSION = 773;
constexpr const char* DEFAULT_FILE_FORMAT = "%a/%A/%T-%t";
// Used when a store of the current version lacks "FileFormats". A store just given its defaults
// already holds DEFAULT_FILE_FORMAT, so this one is not reached then.
constexpr const char* FALLBACK_FILE_FORMAT = "%a/%A/%t";
constexpr const char* DEFAULT_DATABASE_PATH = ".lirava_song.db";
constexpr const char* DEFAULT_FAVORITE_PATH = ".lirava_favorites.db";
constexpr const char* DEFAULT_PLAYLIST_PATH = "lirava_playlist.m3u";
constexpr const char* DEFAULT_MUSIC_PATH = "/mnt/smb/";

// One root menu: the integer setting that switches it, the label shown for it, the node flag that
// root_menus combines with NODE_CATEGORY, and the value default_settings stores.
struct MenuSetting {
    const char* key;
    const char* name;
    uint32_t type;
    long enabled_by_default;
};

// Indexed by menu index: the order in which the root menus are added.
constexpr MenuSetting MENUS[LIRAVA_NUM_MENUS] = {
    {"MenuArtist", "Artist", MENU_ARTIST, 0},
    {"MenuAlbum", "Album", MENU_ALBUM, 0},
    {"MenuGenre", "Genre", MENU_GENRE, 0},
    {"MenuPlaylist", "Playlists", MENU_PLAYLIST, 1},
    {"MenuYear", "Year", MENU_YEAR, 0},
    {"MenuArtistAlbum", "Artist/Album", MENU_ARTIST_ALBUM, 1},
    {"MenuGenreArtist", "Genre/Artist", MENU_GENRE_ARTIST, 0},
    {"MenuGenreAlbum", "Genre/Album", MENU_GENRE_ALBUM, 0},
    {"MenuGenreArtistAlbum", "Genre/Artist/Album", MENU_GENRE_ARTIST_ALBUM, 1},
    {"MenuYearArtist", "Year/Artist", MENU_YEAR_ARTIST, 0},
    {"MenuYearArtistAlbum", "Year/Artist/Album", MENU_YEAR_ARTIST_ALBUM, 0},
    {"MenuAlbumArtist", "Album/Artist", MENU_ALBUM_ARTIST, 0},
    {"MenuAllTracks", "All Tracks", MENU_ALL_TRACKS, 1},
};

// Codec mappings written with the defaults: codec name -> extension.
constexpr const char* DEFAULT_CODECS[][2] = {
    {"MP3", "mp3"}, {"TTA", "tta"}, {"FLAC", "flac"}, {"WAVPACK", "wv"}, {"SHORTEN", "shn"},
    {"MPC", "mpc"}, {"M4A", "m4a"}, {"OPUS", "opus"}, {"AIFF", "aiff"},
};

// String keys that are settings of their own, not codec mappings.
constexpr const char* NON_CODEC_PREFIXES[] = {"MusicPath", "FileFormat", "DatabasePath",
                                              "FavoritePath", "PlayList"};

// Enumeration callback; `user` is the LiravaApp. Returning true keeps the enumeration going, so
// several keys such as MusicPath0 and MusicPath1 are handed on in the store's order.
bool get_paths(const char* key, const char* value, void* user) {
    if (starts_with(key, "MusicPath")) static_cast<LiravaApp*>(user)->set_scan_path(value);
    return true;
}

// Takes a string key for a codec mapping unless it begins with a listed prefix: "MP3" is added,
// "FileFormats" is skipped through "FileFormat". A new string setting therefore needs its prefix
// in NON_CODEC_PREFIXES, or it is registered as a codec.
bool get_types(const char* key, const char* value, void* user) {
    for (const char* prefix : NON_CODEC_PREFIXES)
        if (starts_with(key, prefix)) return true;
    LIRAVA_LOG(settings_domain, LOG_ALWAYS, "get_types: processing %s = %s\n", key, value);
    static_cast<LiravaApp*>(user)->d_file_types.add_codec(key, value);
    return true;
}

// Fills the menu name and switch at the index the key has in MENUS. Integer keys that are no menu,
// such as "Shuffle", match nothing and pass through. A menu whose key is not stored keeps what
// d_cfg already held.
bool get_menus(const char* key, long value, void* user) {
    _cfg_data& cfg = static_cast<LiravaApp*>(user)->d_cfg;
    for (int i = 0; i < LIRAVA_NUM_MENUS; ++i) {
        if (strcmp(key, MENUS[i].key) != 0) continue;
        cfg.menu_name[i] = CascadeString(MENUS[i].name);
        // Reduced to 0 or 1 because root_menus tests for exactly 1; a stored 5 still enables the
        // menu.
        cfg.menu_enabled[i] = value != 0 ? 1 : 0;
    }
    return true;
}

// Reads an integer key; when it is missing and `fallback` is given, writes and
// returns that.
long read_integer(CascadeSettings& settings, const char* key, long fallback, bool write_missing,
                  bool& found) {
    // `found` tells whether the key was stored, so it stays false even when the fallback has just
    // been written. Callers that pass write_missing as false use it to leave their present value
    // alone.
    long value = 0;
    found = settings.ReadIntegerValue(key, value);
    if (found) return value;
    if (write_missing) settings.WriteIntegerValue(key, fallback);
    return fallback;
}

}  // namespace

// Returns a strdup copy that the caller must free, or null for a null path. An absolute path is
// kept; "lirava_playlist.m3u" becomes the data directory, a slash and that name.
char* LiravaApp::resolve_data_path(const char* path) {
    if (!path) return nullptr;
    if (path[0] == '/') return strdup(path);
    CascadeString full = GetDataDirectory() + "/" + path;
    return strdup(full.c_str());
}

// Overwrites the keys it names and leaves others in the section, so extra codec mappings, a
// MusicPath1 or a DebugLevel survive an upgrade of the version. Needs the section to be there;
// callers create it first when it is missing.
void LiravaApp::default_settings(CascadeSettings& settings) {
    settings.WriteIntegerValue("Version", SETTINGS_VERSION);
    for (const auto& codec : DEFAULT_CODECS) settings.WriteStringValue(codec[0], codec[1]);
    settings.WriteIntegerValue("StartMode", 0);
    settings.WriteIntegerValue("Shuffle", 1);
    settings.WriteIntegerValue("Repeat", 1);
    settings.WriteStringValue("MusicPath0", DEFAULT_MUSIC_PATH);
    for (const MenuSetting& menu : MENUS)
        settings.WriteIntegerValue(menu.key, menu.enabled_by_default);
    settings.WriteIntegerValue("AllTracksByTitle", 0);
    settings.WriteIntegerValue("IgnoreCase", 0);
    settings.WriteIntegerValue("UseID3Lib", 0);
    settings.WriteStringValue("FileFormats", DEFAULT_FILE_FORMAT);
    settings.WriteStringValue("DatabasePath", DEFAULT_DATABASE_PATH);
    LIRAVA_LOG(settings_domain, LOG_ALWAYS, "Flushing default settings...\n");
    settings.Flush();
}

void LiravaApp::reset_settings() {
    CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
    // Deleting the section first also drops keys that default_settings does not write, such as
    // ShuffleRounds and WatchFolders.
    if (settings.SectionExists()) settings.DeleteSection();
    settings.CreateSection();
    default_settings(settings);
    printf("Settings reset to default.\n");
    fflush(stdout);
    Terminate(0);
}

// Brings the section up to date first, then reads it into d_cfg and passes the values to playback,
// queues and file types. d_root_q and d_play_q must exist by now, since they are used without a
// null test.
void LiravaApp::lirava_settings() {
    CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
    LIRAVA_LOG(settings_domain, LOG_ALWAYS, "Reading settings from %s\n", LIRAVA_SETTINGS_SECTION);

    d_file_types.add_codec_libraries();

    long version = 0;
    if (settings.SectionExists() && settings.ReadIntegerValue("Version", version)) {
        LIRAVA_LOG(settings_domain, LOG_ALWAYS, "Checking version number of settings 0x%lx\n",
                   version);
        if (version < SETTINGS_VERSION) {
            LIRAVA_LOG(settings_domain, LOG_ALWAYS, "Old version number, write some defaults\n");
            default_settings(settings);
        }
    } else if (settings.Unreadable()) {
        // The defaults hold for this run; the store keeps the file as it is.
        LIRAVA_LOG(settings_domain, LOG_ALWAYS, "Settings could not be read, using the defaults\n");
        default_settings(settings);
    } else if (settings.SectionExists()) {
        LIRAVA_LOG(settings_domain, LOG_ALWAYS, "No version number, write some defaults\n");
        default_settings(settings);
    } else {
        settings.CreateSection();
        default_settings(settings);
    }

    bool found = false;
    long value = read_integer(settings, "DebugLevel", 0, false, found);
    // A negative level is taken as 0, as the cast would turn -1 into a huge unsigned value. With
    // no stored level the flag keeps its present value.
    if (found) LiravaDebug::debug_flag = value < 0 ? 0 : static_cast<unsigned long>(value);

    d_cfg.use_id3lib = read_integer(settings, "UseID3Lib", 0, true, found) != 0;

    d_cfg.start_mode = read_integer(settings, "StartMode", 0, true, found) != 0;
    // The start mode decides the first player state: nonzero starts in STATE_PLAY, 0 in
    // STATE_STOP.
    set_state(d_cfg.start_mode ? STATE_PLAY : STATE_STOP);

    d_cfg.shuffle = read_integer(settings, "Shuffle", 1, true, found) != 0;
    d_playback.set_shuffle(d_cfg.shuffle);

    d_cfg.repeat = read_integer(settings, "Repeat", 1, true, found) != 0;
    d_playback.set_repeat(d_cfg.repeat);

    // A missing key gives 0 here and is not written back; it reaches the store through
    // update_lirava_settings. WatchFolders below works alike, with 1 as its fallback.
    d_cfg.shuffle_rounds = read_integer(settings, "ShuffleRounds", 0, false, found) != 0;
    d_playback.set_shuffle_rounds(d_cfg.shuffle_rounds);

    d_cfg.watch_folders = read_integer(settings, "WatchFolders", 1, false, found) != 0;

    // When the key is missing, both d_cfg and the queue keep their present mode. The queue gets
    // the stored number itself, d_cfg only whether it is nonzero.
    value = read_integer(settings, "AllTracksByTitle", 0, false, found);
    if (found) {
        d_cfg.all_tracks_by_title = value != 0;
        d_root_q->set_all_tracks_display_mode(value);
    }
    value = read_integer(settings, "IgnoreCase", 0, false, found);
    if (found) {
        d_cfg.ignore_case = value != 0;
        d_root_q->set_ignore_case(value);
        d_play_q->set_ignore_case(value);
    }

    CascadeString text;
    if (!settings.ReadStringValue("FileFormats", text)) {
        text = CascadeString(FALLBACK_FILE_FORMAT);
        settings.WriteStringValue("FileFormats", text.c_str());
    }
    d_file_format = text;

    struct PathSetting {
        const char* key;
        const char* fallback;
        char** member;
    };
    const PathSetting paths[] = {{"DatabasePath", DEFAULT_DATABASE_PATH, &d_database_path},
                                 {"FavoritePath", DEFAULT_FAVORITE_PATH, &d_favorite_path},
                                 {"PlayList", DEFAULT_PLAYLIST_PATH, &d_playlist_path}};
    // "PlayList" is not among the defaults, so on a fresh store this loop is what writes it. The
    // store keeps the relative name; only the member holds the resolved path.
    for (const PathSetting& path : paths) {
        if (!settings.ReadStringValue(path.key, text)) {
            text = CascadeString(path.fallback);
            settings.WriteStringValue(path.key, path.fallback);
        }
        // The members own heap strings, so the old one is released before it is replaced. They
        // must be null or come from malloc or strdup.
        free(*path.member);
        *path.member = resolve_data_path(text.c_str());
    }

    // Runs after the defaults are written, so a first start already sees MusicPath0 and the codec
    // mappings. The string keys are walked twice: MusicPath0 is taken by the first pass and
    // skipped by the second, "MP3" the other way round.
    settings.EnumerateStringValues(get_paths, this);
    settings.EnumerateStringValues(get_types, this);
    settings.EnumerateIntegerValues(get_menus, this);
}

namespace {

// Finds the first key beginning with "MusicPath", in the store's order.
bool first_music_path_key(const char* key, const char*, void* user) {
    // True moves on to the next key; false ends the walk, so a later MusicPath key cannot replace
    // the one found.
    if (!starts_with(key, "MusicPath")) return true;
    *static_cast<std::string*>(user) = key;
    return false;
}

}  // namespace

// Saves what d_cfg holds and returns whether the flush succeeded. Codec mappings, file format and
// database paths are not touched.
bool LiravaApp::update_lirava_settings() {
    CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
    settings.WriteIntegerValue("Shuffle", d_cfg.shuffle);
    settings.WriteIntegerValue("Repeat", d_cfg.repeat);
    settings.WriteIntegerValue("ShuffleRounds", d_cfg.shuffle_rounds);
    settings.WriteIntegerValue("WatchFolders", d_cfg.watch_folders);
    settings.WriteIntegerValue("StartMode", d_cfg.start_mode);
    settings.WriteIntegerValue("AllTracksByTitle", d_cfg.all_tracks_by_title);
    settings.WriteIntegerValue("UseID3Lib", d_cfg.use_id3lib);
    settings.WriteIntegerValue("IgnoreCase", d_cfg.ignore_case);
    for (int i = 0; i < LIRAVA_NUM_MENUS; ++i)
        settings.WriteIntegerValue(MENUS[i].key, d_cfg.menu_enabled[i]);
    // An empty path leaves the stored ones unchanged. Otherwise the first MusicPath key is
    // overwritten: if the store lists MusicPath2 first, that one changes. MusicPath0 is used when
    // there is none, and further paths stay.
    if (!d_cfg.music_path.IsEmpty()) {
        std::string key = "MusicPath0";
        settings.EnumerateStringValues(first_music_path_key, &key);
        settings.WriteStringValue(key.c_str(), d_cfg.music_path.c_str());
    }
    // Stored now, so that a failure can be told: the store replaces its file
    // whole or not at all, so the old settings stay when this fails.
    if (!settings.Flush()) {
        LIRAVA_LOG(settings_domain, LOG_ALWAYS, "The settings could not be saved\n");
        return false;
    }
    return true;
}

// Builds the list of enabled menus in the order of MENUS. empty_and_rescan stores such a list for
// rescan_begins, so that run does not read d_cfg for it.
std::vector<LiravaApp::RootMenu> LiravaApp::root_menus() const {
    std::vector<RootMenu> menus;
    for (int i = 0; i < LIRAVA_NUM_MENUS; ++i) {
        if (d_cfg.menu_enabled[i] != 1) continue;
        menus.push_back({d_cfg.menu_name[i], MENUS[i].type | NODE_CATEGORY});
    }
    return menus;
}

// Adds to whatever d_root_q holds without clearing it; a rescan adds its menus in rescan_begins
// instead, after emptying the queue.
void LiravaApp::setup_root_q_menus() {
    for (const RootMenu& menu : root_menus())
        d_root_q->add_menu_node(menu.name.c_str(), menu.flags);
}
