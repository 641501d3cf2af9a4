// Deciding whether a song record is usable, and giving numeric genres their
// names.

#include <cstring>

#include "app/debug.h"
#include "library/library_text.h"
#include "platform/decimal.h"
#include "scan/scan.h"

namespace {

// Digits read beyond this value no longer change the result: they only tell
// that the number is out of every range used here.
constexpr int NUMBER_CAP = 100000;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the decimal digits at `text` (capped at NUMBER_CAP); sets *end to the
// first byte after them. Returns -1 when there is no digit.
int read_number(const char* text, const char** end) {
    size_t digits = 0;
    uint64_t value = decimal_prefix(text, strlen(text), NUMBER_CAP, &digits);
    *end = text + digits;
    return digits == 0 ? -1 : static_cast<int>(value);
}

// The genre-table index that a numeric genre stands for, or -1 for a genre
// given in words (left as it is). "(17)" and "17" are Rock; "(147)" is the
// last entry, reachable only in parentheses; "(", "(RX)", "147" and larger
// numbers are "Other". A text that merely begins with digits, such as "80s",
// is a name, not a number.
int numeric_genre(const char* genre) {
    const char* end = nullptr;
    if (genre[0] == '(') {
        int number = read_number(genre + 1, &end);
        return number < 0 || number >= GENRE_COUNT ? GENRE_OTHER : number;
    }
    if (!is_digit(genre[0])) return -1;
    int number = read_number(genre, &end);
    if (*end != '\0') return -1;
    return number >= GENRE_PLAIN_LIMIT ? GENRE_OTHER : number;
}

}  // namespace

int LiravaScan::validate_tags(_obj_info* info, char* path) {
    if (!info->artist || !info->album || !info->title || !info->path) {
        parse_path(path, info);
        if (!info->artist || !info->album || !info->title || !info->path) {
            if (LiravaDebug::debug_flag >= 7) {
                dbg_printf("Ignoring song %s because of bad meta data\n", printable(path));
                dbg_printf("   artist:   %s\n", printable(info->artist));
                dbg_printf("   album:    %s\n", printable(info->album));
                dbg_printf("   title:    %s\n", printable(info->title));
                dbg_printf("   location: %s\n", printable(info->path));
                dbg_printf("   genre:    %s\n", printable(info->genre));
            }
            ++d_host->library_queue()->d_num_bad_tags;
            return 0;
        }
    }

    if (!info->genre) {
        LIRAVA_LOG(10, "Missing genre for song %s\n", printable(path));
        info->genre = pool_text("Unknown");
    }

    int index = numeric_genre(info->genre);
    if (index >= 0) info->genre = pool_text(genre_name(index));
    return 1;
}
