// Deciding whether a song record is usable, and giving numeric genres their
// names.

#include <cstring>
#include <string>

#include "diag/debug.h"
#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/decimal.h"
#include "platform/core/utf8_text.h"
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

// The file name of `path` without its directories and extension, shown as
// UTF-8 (a name that is not UTF-8 is read as Latin-1); "" for none.
std::string file_title(const char* path) {
    std::string name(path);
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return utf8_or_latin1(name.data(), name.size());
}

// Gives a playable song what the tags and the path pattern left missing: the
// file name as its title, the placeholder for unknown texts as its artist and
// album, so that such songs share one category.
void fill_missing_texts(_obj_info* info, const char* path) {
    if (!info->title && path) {
        std::string title = file_title(path);
        if (!title.empty()) info->title = pool_text(title.c_str());
    }
    if (!info->artist) info->artist = pool_text(MISSING_TEXT);
    if (!info->album) info->album = pool_text(MISSING_TEXT);
}

}  // namespace

int LiravaScan::validate_tags(_obj_info* info, char* path) {
    // The record's own path, formed only when a text is missing.
    std::string formed;
    auto need_path = [&]() {
        if (!path) {
            formed = info->path.str();
            path = formed.data();
        }
    };
    if (!info->artist || !info->album || !info->title || !info->path) {
        need_path();
        parse_path(path, info);
        fill_missing_texts(info, path);
        if (!info->artist || !info->album || !info->title || !info->path) {
            LIRAVA_LOG(scan_domain, 7, "Ignoring song %s because of bad meta data\n",
                       printable(path));
            LIRAVA_LOG(scan_domain, 7, "   artist:   %s\n", printable(info->artist));
            LIRAVA_LOG(scan_domain, 7, "   album:    %s\n", printable(info->album));
            LIRAVA_LOG(scan_domain, 7, "   title:    %s\n", printable(info->title));
            LIRAVA_LOG(scan_domain, 7, "   location: %s\n",
                       info->path ? info->path.str().c_str() : printable(nullptr));
            LIRAVA_LOG(scan_domain, 7, "   genre:    %s\n", printable(info->genre));
            ++d_host->library_queue()->d_num_bad_tags;
            return 0;
        }
    }

    if (!info->genre) {
        need_path();
        LIRAVA_LOG(scan_domain, 10, "Missing genre for song %s\n", path);
        info->genre = pool_text("Unknown");
    }

    int index = numeric_genre(info->genre);
    if (index >= 0) info->genre = pool_text(genre_name(index));
    return 1;
}
