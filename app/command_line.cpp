/*
 * Turns the program's arguments into fields and state bits of the application, before the scanner
 * and the player thread exist. apply_command_line goes through argv from left to right and acts on
 * each option as it meets it, so what stood left of a bad argument has already taken effect. A bad
 * argument leads to usage, which asks for termination, and the false returned tells OnAppInit to
 * start no threads.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/core/decimal.h"

void LiravaApp::usage(const char* prog, int exit_code) {
    printf("%s -- %s\n", LIRAVA_VERSION_TEXT, LIRAVA_BUILD_DATE);
    printf("  Lirava: a music player for television set-top boxes.\n");
    printf("  Portions of this program are written by the Lirava developers.\n");
    printf("\n");
    printf(
        "Usage: %s [-r] [-n] [-b] [-a] [-p] [-i] [-x] [-k] [-z] [-d <level>] "
        "[-s <directory to scan>] [-f <filename>]\n",
        prog);
    printf("       -r  = Force shuffle mode on\n");
    printf("       -n  = Skip file system scan\n");
    printf("       -b  = Background, no GUI\n");
    printf("       -a  = Alternate ID3 parser\n");
    printf("       -p  = Start playing first song found\n");
    printf("       -i  = Ignore saved database file\n");
    printf("       -x  = Exit after playing queued songs once\n");
    printf("       -k  = Only play from dynamic play queue\n");
    printf("       -z  = Restore default settings\n");
    printf("       -d  = Debug level (0 - 10)\n");
    printf("\n");
    printf("       -s  = Directories that will be scanned for music files. There can be\n");
    printf("             up to 10 of these.\n");
    printf("       -f  = Files that will be loaded and played. Using this. Option implies\n");
    printf("             -p, -n, and -i. Up to 10 files can be specified.\n");
    // Standard output may be fully buffered when it is a pipe, so the text is pushed out before
    // the program is asked to end.
    fflush(stdout);
    Terminate(exit_code);
}

// Debug levels above 10 print what 10 does; reading stops growing here.
constexpr uint64_t MAX_DEBUG_LEVEL_READ = 1000;

// Reads a debug level: decimal digits only. Levels above 10 print what 10
// does, so a long run of digits is read as a large level, not refused.
static bool parse_debug_level(const char* text, unsigned long& level) {
    if (!text || !*text) return false;
    size_t length = strlen(text);
    size_t digits = 0;
    uint64_t value = decimal_prefix(text, length, MAX_DEBUG_LEVEL_READ, &digits);
    // The count covers the leading digits, so one smaller than the length means something else
    // follows: "7x" has one digit in two characters and is refused.
    if (digits != length) return false;
    level = static_cast<unsigned long>(value);
    return true;
}

bool LiravaApp::apply_command_line(int argc, char** argv) {
    const char* prog = argc > 0 && argv[0] ? argv[0] : "lirava";
    bool paths_replaced = false;
    // Shared by -s and -f: the first of either drops the paths already stored and later ones add
    // to the list, so "-s /a -f /b.mp3" leaves just those two.
    auto replace_saved_paths = [&] {
        if (!paths_replaced) clear_scan_path();
        paths_replaced = true;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            usage(prog, LIRAVA_USAGE_ERROR);
            return false;
        }
        // This one character decides, so "-rn" acts as -r alone; a lone "-" gives the terminating
        // zero and falls to the default case.
        char option = arg[1];
        bool takes_value = option == 'd' || option == 's' || option == 'f';
        // Checked here so that the ++i in the cases below stays inside argv. The value may itself
        // begin with a dash: "-s -n" takes "-n" as the directory.
        if (takes_value && i + 1 >= argc) {
            LIRAVA_LOG(settings_domain, LOG_ALWAYS, "%s: option %s needs a value\n", prog, arg);
            usage(prog, LIRAVA_USAGE_ERROR);
            return false;
        }
        switch (option) {
            case 'a': d_use_id3lib = 1; break;
            case 'b': d_background = 1; break;
            case 'd': {
                const char* value = argv[++i];
                unsigned long level = 0;
                if (!parse_debug_level(value, level)) {
                    LIRAVA_LOG(settings_domain, LOG_ALWAYS,
                               "%s: debug level must be a number (0 - 10), not \"%s\"\n", prog,
                               value);
                    usage(prog, LIRAVA_USAGE_ERROR);
                    return false;
                }
                LiravaDebug::debug_flag = level;
                break;
            }
            case 'f':
                replace_saved_paths();
                set_scan_path(argv[++i]);
                d_files_mode = 1;
                set_state(STATE_PLAY);
                d_playback.set_repeat(false);
                d_ignore_database = 1;
                break;
            case 'h': usage(prog); return false;
            case 'i': d_ignore_database = 1; break;
            case 'k': d_play_queue_only = 1; break;
            case 'n': d_skip_scan = 1; break;
            case 'p': set_state(STATE_PLAY); break;
            case 'r': d_playback.set_shuffle(true); break;
            case 's':
                replace_saved_paths();
                set_scan_path(argv[++i]);
                break;
            case 'x': d_exit_when_done = 1; break;
            case 'z': reset_settings(); return false;
            // An unknown option is reported and passed over, but a word after it is read as an
            // argument of its own and, lacking a dash, ends the start-up.
            default:
                LIRAVA_LOG(settings_domain, LOG_ALWAYS, "%s: unknown option %s\n", prog, arg);
                break;
        }
    }
    return true;
}
