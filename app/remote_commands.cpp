// The remote commands of the control channel: "liravaApp WORD ARGS..." steers
// playback through the state word, changes the queues' modes, adds songs and
// reports the song playing, the library and the memory.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/lirava.h"
#include "library/library_text.h"
#include "platform/audio/cascade_audio_player.h"
#include "platform/core/cascade_token_array.h"
#include "platform/core/decimal.h"
#include "tags/coverart.h"

namespace {

constexpr const char* PLAYER_STOPPED = "Player Stopped";
constexpr const char* MEMINFO_PATH = "/proc/meminfo";
// Lines of /proc/meminfo are read into this many characters.
constexpr int MEMINFO_LINE_SIZE = 100;
// The lines "meminfo" answers where the kernel has no "Mem:" summary line.
constexpr const char* MEMINFO_FIELDS[] = {
    "MemTotal:", "MemFree:", "MemAvailable:", "SwapTotal:", "SwapFree:"};

constexpr const char* HELP_TEXT =
    "\nLirava ECP Command Reference\n"
    "  version  - display program version\n"
    "  pause    - pause playing (if playing)\n"
    "  play     - resume playing, if paused\n"
    "  stop     - stop playing\n"
    "  next     - skip to next song\n"
    "  previous - skip to previous song\n"
    "  count    - number of files loaded\n"
    "  shuffle  - toggle shuffle mode on/off\n"
    "  repeat   - toggle repeat mode on/off\n"
    "  info     - return song info\n"
    "  volume   - set the output volume to a specific level\n"
    "  PlaybackPosition - display the current elapsed time\n"
    "  CurrentFile   - display the current file name\n"
    "  CurrentTitle  - display the current song's title\n"
    "  CurrentAlbum  - display the current song's album\n"
    "  CurrentArtist - display the current song's artist\n"
    "  CurrentGenre  - display the current song's genre\n"
    "  CurrentYear   - display the current song's year\n"
    "  exit    - make the program exit\n";

constexpr const char* ATTRIBUTION = "Written by the Lirava developers.";

bool is_word(const CascadeString& word, const char* name) {
    return strcasecmp(word.c_str(), name) == 0;
}

// The file name of "append" and "PlaySong": tokens 2 and on joined by single
// spaces, a trailing double quote removed and a leading one skipped.
std::string file_name_argument(const CascadeTokenArray& tokens) {
    std::string name;
    for (int i = 2; i < tokens.GetNumTokens(); ++i) {
        if (i > 2) name += ' ';
        name += tokens.TokenAt(i).str();
    }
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
    std::string summary = "\n";
    std::string fields = "\n";
    char line[MEMINFO_LINE_SIZE];
    for (;;) {
        int length = LiravaApp::getline(file, line, sizeof(line));
        if (length < 0 && line[0] == '\0') break;
        if (starts_with(line, "Mem:")) summary += std::string(line) + "\n";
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

}  // namespace

void LiravaApp::list_queue(_obj_info* song, void* text) {
    auto* reply = static_cast<CascadeString*>(text);
    *reply += CascadeString(printable(song->artist)) + "/" + printable(song->album) + "/" +
              printable(song->title) + "\n";
}

void LiravaApp::background() {
    if (d_screen && d_screen->has_main_window()) {
        d_background = 1;
        dbg_printf("De-Activating GUI\n");
        d_screen->close_main_window();
        dbg_printf("Deactivate\n");
        Deactivate();
        dbg_printf("RegisterInactiveKeyInterest\n");
        RegisterInactiveKeyInterest(false);
        return;
    }
    dbg_printf("Activating GUI\n");
    RegisterInactiveKeyInterest(true);
    if (!d_screen) {
        d_background = 1;
        dbg_printf("This program has no screen: it stays in background mode.\n");
        return;
    }
    // With its window back the program behaves as one started with it: the
    // exit key ends it and the end of a queue stops playback.
    d_background = 0;
    std::string error;
    if (!d_screen->open_main_window(error)) {
        d_background = 1;
        RegisterInactiveKeyInterest(false);
        printf("Lirava: cannot bring up the main window: %s\n", error.c_str());
        fflush(stdout);
    }
}

void LiravaApp::OnECPCommand(const CascadeString& command, CascadeString& reply) {
    CascadeTokenArray tokens(command.c_str(), " ");
    reply = CascadeString("OK");
    if (tokens.GetNumTokens() < 2) {
        reply = CascadeString("Unknown Lirava command: ") + command;
        return;
    }
    CascadeString word = tokens.TokenAt(1);

    if (!d_active_q) {
        if (d_once_q && d_once_q->get_num_nodes() > 0) {
            LIRAVA_LOG(10, "active queue set to once.\n");
            d_active_q = d_once_q;
        } else if (d_play_q && d_play_q->get_num_nodes() > 0) {
            LIRAVA_LOG(10, "active queue set to play.\n");
            d_active_q = d_play_q;
        } else if (d_root_q && d_root_q->get_num_nodes() > 0) {
            LIRAVA_LOG(10, "active queue set to root.\n");
            d_active_q = d_root_q;
        }
    }
    _obj_info* record = d_player ? d_player->get_song_record() : nullptr;
    _obj_info copy{};
    if (record) copy = copy_song_record(*record);
    _obj_info* song = record ? &copy : nullptr;
    auto song_text = [&](const char* text, const char* without) {
        reply = CascadeString(song ? printable(text) : without);
    };

    if (is_word(word, "pause")) {
        LIRAVA_LOG(3, "LiravaECP: pause command issued.\n");
        if (is_state(STATE_PLAY)) set_state(STATE_PAUSE);
    } else if (is_word(word, "play")) {
        LIRAVA_LOG(3, "LiravaECP: play command issued.\n");
        if (!is_state(STATE_PLAY)) set_state(STATE_PLAY);
    } else if (is_word(word, "next")) {
        LIRAVA_LOG(3, "LiravaECP: next command issued.\n");
        set_state(STATE_NEXT);
    } else if (is_word(word, "previous")) {
        LIRAVA_LOG(3, "LiravaECP: previous command issued.\n");
        set_state(STATE_PREVIOUS);
    } else if (is_word(word, "stop")) {
        LIRAVA_LOG(3, "LiravaECP: stop command issued.\n");
        set_state(STATE_STOP);
    } else if (is_word(word, "shuffle")) {
        LIRAVA_LOG(3, "LiravaECP: set shuffle mode\n");
        d_shuffle = !d_shuffle;
        for (LiravaQueue* queue : {d_root_q, d_play_q, d_once_q})
            if (queue) queue->set_mode(static_cast<unsigned long>(d_shuffle));
    } else if (is_word(word, "repeat")) {
        LIRAVA_LOG(3, "LiravaECP: set repeat mode\n");
        d_repeat = !d_repeat;
        for (LiravaQueue* queue : {d_root_q, d_play_q, d_once_q})
            if (queue) queue->set_repeat(static_cast<unsigned long>(d_repeat));
    } else if (is_word(word, "queue")) {
        LIRAVA_LOG(3, "LiravaECP: Queue up %s\n", command.c_str());
    } else if (is_word(word, "info")) {
        LIRAVA_LOG(3, "LiravaECP: get info command issued.\n");
        if (!song) {
            reply = CascadeString(PLAYER_STOPPED);
        } else {
            char track[32];
            snprintf(track, sizeof(track), "Track: %u\n", song->track & TRACK_NUMBER_MASK);
            reply = CascadeString("\n") + printable(song->artist) + "\n" + printable(song->album) +
                    "\n" + printable(song->title) + "\n" + track + track_time() + "\n";
        }
    } else if (is_word(word, "volume")) {
        LIRAVA_LOG(3, "LiravaECP: volume command issued.\n");
        uint64_t volume = 0;
        if (!parse_decimal(tokens.TokenAt(2).c_str(), CascadeAudioPlayer::VOLUME_MAX, &volume)) {
            reply = CascadeString("Invalid volume: give a number from 0 to 100\n");
        } else if (d_player) {
            d_player->set_volume(static_cast<unsigned short>(volume));
        }
    } else if (is_word(word, "exit") || is_word(word, "QUIT")) {
        LIRAVA_LOG(3, "LiravaECP: exit command issued.\n");
        Terminate(0);
    } else if (is_word(word, "CoverArtFile")) {
        if (!song) {
            reply = CascadeString(PLAYER_STOPPED);
        } else {
            char* file = LiravaCoverArt::cover_art_file(song);
            reply = CascadeString(file ? file : "");
            free(file);
        }
    } else if (is_word(word, "PlaybackPosition")) {
        reply = track_time();
    } else if (is_word(word, "CurrentFile")) {
        song_text(song ? song->path : nullptr, PLAYER_STOPPED);
    } else if (is_word(word, "CurrentTitle")) {
        song_text(song ? song->title : nullptr, "Lirava Music Player");
    } else if (is_word(word, "CurrentAlbum")) {
        song_text(song ? song->album : nullptr, PLAYER_STOPPED);
    } else if (is_word(word, "CurrentArtist")) {
        song_text(song ? song->artist : nullptr, PLAYER_STOPPED);
    } else if (is_word(word, "CurrentYear")) {
        song_text(song ? song->year : nullptr, PLAYER_STOPPED);
    } else if (is_word(word, "CurrentGenre")) {
        song_text(song ? song->genre : nullptr, PLAYER_STOPPED);
    } else if (is_word(word, "version")) {
        reply = CascadeString("\n") + LIRAVA_VERSION_TEXT + "\n" + ATTRIBUTION + "\n";
    } else if (is_word(word, "count")) {
        reply = CascadeString(std::to_string(d_root_q ? d_root_q->get_record_count() : 0).c_str());
    } else if (is_word(word, "meminfo")) {
        reply = CascadeString(memory_report().c_str());
    } else if (is_word(word, "append")) {
        if (tokens.GetNumTokens() < 3) {
            reply = CascadeString("Invalid file name\n");
        } else {
            std::string name = file_name_argument(tokens);
            if (d_scanner) d_scanner->load_files(name.data());
            reply = CascadeString("file appended\n");
        }
    } else if (is_word(word, "dump")) {
        if (LiravaQueue* queue = d_active_q) {
            reply = CascadeString("\n");
            queue->enumerate_records(list_queue, &reply);
        }
    } else if (is_word(word, "PlaySong")) {
        // The file name is taken as for append and not used.
    } else if (is_word(word, "background")) {
        background();
    } else if (is_word(word, "help")) {
        reply = CascadeString(HELP_TEXT);
    } else {
        reply = CascadeString("Unknown Lirava command: ") + command;
    }
}
