// The control channel's commands: each a small handler, all in one table.

#include "app/remote_command_table.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "app/lirava.h"
#include "diag/log.h"
#include "library/library_text.h"
#include "platform/audio/cascade_audio_player.h"
#include "platform/core/decimal.h"
#include "tags/coverart.h"

namespace {

constexpr const char* PLAYER_STOPPED = "Player Stopped";
constexpr const char* NO_SONG_TITLE = "Lirava Music Player";
constexpr const char* ATTRIBUTION = "Written by the Lirava developers.";
constexpr const char* HELP_HEADING = "\nLirava ECP Command Reference\n";

constexpr const char* MEMINFO_PATH = "/proc/meminfo";
// Lines of /proc/meminfo are read into this many characters.
constexpr int MEMINFO_LINE_SIZE = 100;
// The lines "meminfo" answers where the kernel has no "Mem:" summary line.
constexpr const char* MEMINFO_FIELDS[] = {
    "MemTotal:", "MemFree:", "MemAvailable:", "SwapTotal:", "SwapFree:"};

// The file name of "append" and "PlaySong": tokens 2 and on joined by single
// spaces, a trailing double quote removed and a leading one skipped.
std::string file_name_argument(const CascadeTokenArray& tokens) {
    // For liravaApp append "/music/a b.mp3" the tokens from 2 on are "/music/a and b.mp3"; joined
    // they make the quoted name again, and the steps below strip it to /music/a b.mp3. Tokens 0
    // and 1 are the prefix and the command.
    std::string name;
    for (int i = 2; i < tokens.GetNumTokens(); ++i) {
        if (i > 2) name += ' ';
        name += tokens.TokenAt(i).str();
    }
    // Each quote is removed on its own, so a single unmatched one goes too. A name that is one
    // lone quote is empty after the first step, so the second tests for that again before it calls
    // front().
    if (!name.empty() && name.back() == '"') name.pop_back();
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    return name;
}

// The reply of "meminfo": the kernel's "Mem:" lines and its first "Swap:"
// line where it has them (older kernels), else the MemTotal, MemFree,
// MemAvailable, SwapTotal and SwapFree lines.
std::string memory_report() {
    FILE* file = fopen(MEMINFO_PATH, "r");
    if (!file) return "\n";
    // Both texts start as one newline, so a size above 1 at the end means that a summary line was
    // found.
    std::string summary = "\n";
    std::string fields = "\n";
    char line[MEMINFO_LINE_SIZE];
    for (;;) {
        // getline returns -1 at the end of the file even when a last line without a newline is in
        // the buffer, so the loop stops here just when the buffer is empty and otherwise uses that
        // line first. It reads at most 99 characters a call; the rest of a longer line comes as
        // the next piece.
        int length = LiravaApp::getline(file, line, sizeof(line));
        if (length < 0 && line[0] == '\0') break;
        if (starts_with(line, "Mem:")) summary += std::string(line) + "\n";
        // The colon keeps SwapTotal: and SwapFree: from matching. Stopping here takes nothing from
        // the reply: summary now has a line, so it is returned instead of fields.
        if (starts_with(line, "Swap:")) {
            summary += std::string(line) + "\n";
            break;
        }
        for (const char* field : MEMINFO_FIELDS)
            if (starts_with(line, field)) fields += std::string(line) + "\n";
        if (length < 0) break;
    }
    fclose(file);
    return summary.size() > 1 ? summary : fields;
}

// --- playback ---

RemoteOutcome pause_song(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: pause command issued.\n");
    // The outcome carries the command's sequence number, or 0 when no song is playing and pause
    // sends nothing; its second part, work to be done later, stays empty.
    return {call.app.d_playback.pause(), {}};
}

RemoteOutcome play_song(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: play command issued.\n");
    return {call.app.d_playback.play(), {}};
}

// Unlike pause and play, the stop, next and previous commands are sent whatever the state, so
// their outcome holds a new sequence number each time.
RemoteOutcome stop_song(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: stop command issued.\n");
    return {call.app.d_playback.stop(), {}};
}

RemoteOutcome next_song(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: next command issued.\n");
    return {call.app.d_playback.next(), {}};
}

RemoteOutcome previous_song(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: previous command issued.\n");
    return {call.app.d_playback.previous(), {}};
}

// Flips the switch and passes it to the queues before it returns. No command goes to the player,
// so the outcome has no sequence number to wait for.
RemoteOutcome toggle_shuffle(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: set shuffle mode\n");
    call.app.d_playback.toggle_shuffle();
    return {};
}

RemoteOutcome toggle_repeat(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: set repeat mode\n");
    call.app.d_playback.toggle_repeat();
    return {};
}

RemoteOutcome set_volume(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: volume command issued.\n");
    uint64_t level = 0;
    // The limit is checked while parsing, so the cast below cannot cut the level short. A refused
    // text changes no volume; an accepted one leaves the reply as it was.
    if (!parse_decimal(call.tokens.TokenAt(2).c_str(), CascadeAudioPlayer::VOLUME_MAX, &level))
        call.reply = CascadeString("Invalid volume: give a number from 0 to 100\n");
    else
        call.app.d_playback.set_volume(static_cast<unsigned short>(level));
    return {};
}

// --- the song playing ---

// The reply is the text `field` of the song playing, or `without` when none
// is playing.
void song_text(RemoteCall& call, std::optional<std::string> NowPlayingSong::*field,
               const char* without) {
    // `field` is a pointer to a member, which lets six commands share this code. A song that lacks
    // the text gives null from NowPlayingSong::text and leaves the wording to printable; `without`
    // is for no song at all.
    call.reply =
        CascadeString(call.song ? printable(NowPlayingSong::text(call.song->*field)) : without);
}

RemoteOutcome song_info(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: get info command issued.\n");
    const NowPlayingSong* song = call.song;
    if (!song) {
        call.reply = CascadeString(PLAYER_STOPPED);
        return {};
    }
    // Large enough for any 32-bit track number: 7 characters of label, up to 10 digits, the
    // newline and the terminating zero make 19.
    char track[32];
    snprintf(track, sizeof(track), "Track: %u\n", song->track);
    call.reply = CascadeString("\n") + printable(NowPlayingSong::text(song->artist)) + "\n" +
                 printable(NowPlayingSong::text(song->album)) + "\n" +
                 printable(NowPlayingSong::text(song->title)) + "\n" + track +
                 call.app.track_time() + "\n";
    return {};
}

RemoteOutcome playback_position(RemoteCall& call) {
    // Does not look at call.song, so a time comes back even when no song is playing.
    call.reply = call.app.track_time();
    return {};
}

RemoteOutcome current_file(RemoteCall& call) {
    song_text(call, &NowPlayingSong::path, PLAYER_STOPPED);
    return {};
}

RemoteOutcome current_title(RemoteCall& call) {
    song_text(call, &NowPlayingSong::title, NO_SONG_TITLE);
    return {};
}

RemoteOutcome current_album(RemoteCall& call) {
    song_text(call, &NowPlayingSong::album, PLAYER_STOPPED);
    return {};
}

RemoteOutcome current_artist(RemoteCall& call) {
    song_text(call, &NowPlayingSong::artist, PLAYER_STOPPED);
    return {};
}

RemoteOutcome current_genre(RemoteCall& call) {
    song_text(call, &NowPlayingSong::genre, PLAYER_STOPPED);
    return {};
}

RemoteOutcome current_year(RemoteCall& call) {
    song_text(call, &NowPlayingSong::year, PLAYER_STOPPED);
    return {};
}

RemoteOutcome cover_art_file(RemoteCall& call) {
    if (!call.song) {
        call.reply = CascadeString(PLAYER_STOPPED);
        return {};
    }
    const _obj_info record = call.song->as_record();
    char* file = LiravaCoverArt::cover_art_file(&record);
    call.reply = CascadeString(file ? file : "");
    // The returned path is this handler's to release; free accepts null as well.
    free(file);
    return {};
}

// --- the library and the program ---

RemoteOutcome version_text(RemoteCall& call) {
    call.reply = CascadeString("\n") + LIRAVA_VERSION_TEXT + "\n" + ATTRIBUTION + "\n";
    return {};
}

RemoteOutcome count_songs(RemoteCall& call) {
    LiravaQueue* library = call.app.d_root_q;
    call.reply = CascadeString(std::to_string(library ? library->get_record_count() : 0).c_str());
    return {};
}

// "scanning", "watching N folders", "looking at N folders" (watching by
// their times) or "idle", then the files the scanner has seen and the songs
// it filed, as the options window counts them.
RemoteOutcome scan_status(RemoteCall& call) {
    LiravaApp& app = call.app;
    std::string state = "idle";
    // -1 stands for no scanner. Reading the counter once makes the test and the printed number
    // agree, and a value of 0 or more proves below that d_scanner is not null.
    const long folders = app.d_scanner ? app.d_scanner->d_folders_watched.load() : -1;
    if (app.scan_running_or_due()) {
        state = "scanning";
    } else if (folders >= 0) {
        state = (app.d_scanner->d_watching_by_times ? "looking at " : "watching ") +
                std::to_string(folders) + " folders";
    }
    LiravaQueue* library = app.d_root_q;
    const long filed = library ? static_cast<long>(library->get_record_count()) : 0;
    // Songs filed plus files with bad tags: with 3 folders watched, 120 songs filed and 5 bad tags
    // the reply is "watching 3 folders: 125 files seen, 120 songs filed".
    const long seen = filed + (library ? library->d_num_bad_tags.load() : 0);
    call.reply = CascadeString((state + ": " + std::to_string(seen) + " files seen, " +
                                std::to_string(filed) + " songs filed")
                                   .c_str());
    return {};
}

RemoteOutcome meminfo(RemoteCall& call) {
    call.reply = CascadeString(memory_report().c_str());
    return {};
}

RemoteOutcome append_files(RemoteCall& call) {
    if (call.tokens.GetNumTokens() < 3) {
        call.reply = CascadeString("Invalid file name\n");
        return {};
    }
    // Set before the loading starts, so the reply confirms the request and tells nothing of what
    // load_files makes of it.
    call.reply = CascadeString("file appended\n");
    LiravaScan* scanner = call.app.d_scanner;
    if (!scanner) return {};
    // A playlist or address may be fetched over the network: not on the
    // framework thread.
    return {0, [scanner, name = file_name_argument(call.tokens)]() mutable {
                // The closure has its own copy of the name, so it needs nothing of `call` when it
                // runs. It is mutable because data() gives writable characters just on a non-const
                // string.
                scanner->load_files(name.data());
            }};
}

RemoteOutcome dump_queue(RemoteCall& call) {
    if (LiravaQueue* queue = call.app.d_active_q) {
        call.reply = CascadeString("\n");
        // The records' fields are written under the queue's lock (the
        // scanner's, the folder watcher's, the player's).
        CascadeLock guard(queue->d_mutex);
        queue->enumerate_records(LiravaApp::list_queue, &call.reply);
    }
    return {};
}

RemoteOutcome switch_background(RemoteCall& call) {
    call.app.background();
    return {};
}

RemoteOutcome exit_program(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: exit command issued.\n");
    call.app.Terminate(0);
    return {};
}

RemoteOutcome help_text(RemoteCall& call) {
    // The table is defined below and names this handler, so the text is fetched through a function
    // instead of being read from the table here.
    call.reply = CascadeString(remote_help_text().c_str());
    return {};
}

RemoteOutcome queue_song(RemoteCall& call) {
    LIRAVA_LOG(control_domain, 3, "LiravaECP: Queue up %s\n", call.command.c_str());
    return {};
}

RemoteOutcome nothing(RemoteCall&) {
    return {};
}

// The one list behind both lookup and help. Names are matched without regard to case and the first
// match wins, so two names must differ in more than case. Help texts are joined in this order with
// nothing between them, so each brings its own newline.
const RemoteCommand REMOTE_COMMANDS[] = {
    {"version", version_text, "  version  - display program version\n"},
    {"pause", pause_song, "  pause    - pause playing (if playing)\n"},
    {"play", play_song, "  play     - resume playing, if paused\n"},
    {"stop", stop_song, "  stop     - stop playing\n"},
    {"next", next_song, "  next     - skip to next song\n"},
    {"previous", previous_song, "  previous - skip to previous song\n"},
    {"count", count_songs, "  count    - number of files loaded\n"},
    {"shuffle", toggle_shuffle, "  shuffle  - toggle shuffle mode on/off\n"},
    {"repeat", toggle_repeat, "  repeat   - toggle repeat mode on/off\n"},
    {"info", song_info, "  info     - return song info\n"},
    {"volume", set_volume, "  volume   - set the output volume to a specific level\n"},
    {"PlaybackPosition", playback_position,
     "  PlaybackPosition - display the current elapsed time\n"},
    {"CurrentFile", current_file, "  CurrentFile   - display the current file name\n"},
    {"CurrentTitle", current_title, "  CurrentTitle  - display the current song's title\n"},
    {"CurrentAlbum", current_album, "  CurrentAlbum  - display the current song's album\n"},
    {"CurrentArtist", current_artist, "  CurrentArtist - display the current song's artist\n"},
    {"CurrentGenre", current_genre, "  CurrentGenre  - display the current song's genre\n"},
    {"CurrentYear", current_year, "  CurrentYear   - display the current song's year\n"},
    {"exit", exit_program, "  exit    - make the program exit\n"},
    {"QUIT", exit_program, "  QUIT     - the same as exit\n"},
    {"CoverArtFile", cover_art_file,
     "  CoverArtFile - display the cover-art file of the current song\n"},
    {"append", append_files,
     "  append FILE - play a file, playlist or address after the current song\n"},
    {"dump", dump_queue, "  dump     - list artist/album/title of the queue playing\n"},
    {"scanning", scan_status,
     "  scanning - scanning, watching or idle; files seen and songs filed\n"},
    {"meminfo", meminfo, "  meminfo  - display the memory use\n"},
    {"background", switch_background, "  background - close the screen, or bring it back\n"},
    {"help", help_text, "  help     - this list\n"},
    {"queue", queue_song, "  queue    - does nothing (kept for older remotes)\n"},
    {"PlaySong", nothing, "  PlaySong - does nothing (kept for older remotes)\n"},
};

}  // namespace

// Compares whole words: "quit" finds QUIT, "vol" finds nothing. `word` must not be null. The entry
// returned lives in the static table, so the pointer stays valid after the call and is not the
// caller's to free.
const RemoteCommand* find_remote_command(const char* word) {
    for (const RemoteCommand& command : REMOTE_COMMANDS)
        if (strcasecmp(word, command.name) == 0) return &command;
    return nullptr;
}

std::string remote_help_text() {
    std::string text = HELP_HEADING;
    for (const RemoteCommand& command : REMOTE_COMMANDS) text += command.help;
    return text;
}
