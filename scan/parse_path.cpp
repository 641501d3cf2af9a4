// Naming a song from its path by the file-format pattern (setting
// FileFormats), for files whose tags give too little. Fields already set by
// the tags are kept.

#include <strings.h>

#include <cstring>
#include <string>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/cascade_token_array.h"
#include "platform/core/decimal.h"
#include "platform/core/utf8_text.h"
#include "scan/scan.h"

namespace {

// Track numbers live in 16 bits; a longer run of digits is not a track number.
constexpr unsigned long MAX_TRACK = TRACK_NUMBER_MASK;

// Sets `*field` to the pooled `text` when the field is still empty. A path is
// shown as UTF-8: a name that is not UTF-8 is read as Latin-1.
void fill(TextLink* field, const char* text) {
    if (!*field && *text) *field = pool_text(utf8_or_latin1(text, strlen(text)).c_str());
}

// Reads the track number at the start of `token` from its digits alone, sets
// it when the record has none, and returns the position after the digits.
size_t fill_track(_obj_info* info, const std::string& token) {
    size_t digits = 0;
    uint64_t number = decimal_prefix(token.c_str(), token.size(), MAX_TRACK + 1, &digits);
    if (digits > 0 && number <= MAX_TRACK && (info->track & TRACK_NUMBER_MASK) == 0)
        info->track |= static_cast<uint32_t>(number);
    return digits;
}

// Applies one pattern token to one path token.
void apply_token(const std::string& pattern, const std::string& token, _obj_info* info) {
    switch (pattern.size() >= 2 ? pattern[1] : '\0') {
        case 'a': fill(&info->artist, token.c_str()); return;
        case 'A': fill(&info->album, token.c_str()); return;
        case 'g': fill(&info->genre, token.c_str()); return;
        case 'y': fill(&info->year, token.c_str()); return;
        case 't': fill(&info->title, token.c_str()); return;
        default: break;
    }
    // Where the title starts after the track number, or npos when the
    // expected separator is missing.
    size_t title = std::string::npos;
    if (pattern == "%T-%t") {
        size_t pos = fill_track(info, token);
        if (pos < token.size() && token[pos] == '-') title = pos + 1;
    } else if (pattern == "%T %t") {
        size_t pos = fill_track(info, token);
        if (pos < token.size() && token[pos] == ' ') title = pos + 1;
    } else if (pattern == "%T - %t") {
        // One character (the blank) is skipped on each side of the dash.
        size_t pos = fill_track(info, token);
        if (pos + 2 < token.size() && token[pos + 1] == '-') title = pos + 3;
    } else if (pattern == "%T") {
        fill_track(info, token);
        return;
    } else {
        title = 0;
    }
    if (title != std::string::npos && title < token.size())
        fill(&info->title, token.c_str() + title);
}

}  // namespace

void LiravaScan::parse_path(char* path, _obj_info* info) {
    if (!path) return;
    // The extension goes: the last dot of the file name, never one of a directory.
    std::string copy(path);
    size_t dot = copy.rfind('.');
    size_t slash = copy.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) copy.resize(dot);

    CascadeTokenArray pattern(d_host->file_format(), "/");
    CascadeTokenArray tokens(copy.c_str(), "/");
    int wanted = pattern.GetNumTokens();
    int available = tokens.GetNumTokens();
    if (wanted == 0 || available < wanted) {
        LIRAVA_LOG(scan_domain, 4, "Path doesn't have enough elements to match format\n");
        return;
    }
    for (int i = 0; i < wanted; ++i) {
        CascadeString token = tokens.TokenAt(available - wanted + i);
        CascadeString format = pattern.TokenAt(i);
        LIRAVA_LOG(scan_domain, 2, "Comparing %s with %s\n", token.c_str(), format.c_str());
        apply_token(format.str(), token.str(), info);
    }
}

int LiravaScan::check_extension(char* path, char* extension) {
    if (!path || !extension) return 0;
    size_t path_length = strlen(path);
    size_t extension_length = strlen(extension);
    if (path_length <= extension_length) return 0;
    return strcasecmp(path + path_length - extension_length, extension) == 0 ? 1 : 0;
}
