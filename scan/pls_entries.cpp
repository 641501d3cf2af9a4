/*
 * Turns a stream of PLS lines into entries, keeping one pending entry and the number of the line
 * before. A change of number hands out the pending entry before the new line is stored, and the
 * caller ends with finish to get the last one.
 */
#include "scan/pls_entries.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "platform/core/decimal.h"
#include "scan/playlist_lines.h"

namespace {

// Lengths beyond this many seconds (over 49 days in milliseconds) are unknown.
constexpr int PLS_MAX_LENGTH_SECONDS = 4294967;

// The Length value as atoi reads it; beyond the cap it is unknown (0).
int length_seconds(const char* value) {
    while (*value == ' ' || *value == '\t') ++value;
    if (*value == '-') return -1;
    if (*value == '+') ++value;
    size_t digits = 0;
    // The cap is one above the limit so that too large a value stays recognisable: 5000000 is read
    // as 4294968 and gives 0.
    uint64_t seconds = decimal_prefix(value, strlen(value), PLS_MAX_LENGTH_SECONDS + 1ull, &digits);
    return seconds > PLS_MAX_LENGTH_SECONDS ? 0 : static_cast<int>(seconds);
}

}  // namespace

bool PlsEntries::take(const char* line, Entry* done) {
    if (line[0] == '[') return false;
    bool completed = false;
    int id = get_pls_id(line);
    if (id != d_id) {
        completed = finish(done);
        d_id = id;
    }
    const char* equals = strchr(line, '=');
    // A line without "=" stores nothing, yet its number may have completed the entry before.
    if (!equals) return completed;
    const char* value = equals + 1;
    if (strncasecmp(line, "file", 4) == 0) {
        if (!d_pending.has_file) {
            d_pending.file = value;
            d_pending.has_file = true;
        }
    } else if (strncasecmp(line, "title", 5) == 0) {
        if (!d_pending.has_title) {
            d_pending.title = value;
            d_pending.has_title = true;
        }
    } else if (strncasecmp(line, "length", 6) == 0) {
        d_pending.length = length_seconds(value);
    }
    return completed;
}

bool PlsEntries::finish(Entry* done) {
    bool has_file = d_pending.has_file;
    if (has_file) *done = std::move(d_pending);
    // Moving leaves the flags set and the strings unspecified, so the pending entry is reset; this
    // also discards one without a file.
    d_pending = Entry{};
    return has_file;
}
