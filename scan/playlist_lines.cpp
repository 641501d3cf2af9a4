// The line readers of the playlist importers.

#include "scan/playlist_lines.h"

#include <strings.h>

#include <cstring>

#include "platform/core/decimal.h"

namespace {

// Reads the line with `next_char` (the next byte, or -1 at the end), storing
// each byte through `store` (which may change it); `ended` (may be null) as
// for cs_getline. Shared by both readers.
template <typename NextChar, typename Store>
int read_line(char* buffer, int size, NextChar next_char, Store store, bool* ended) {
    if (ended) *ended = false;
    if (!buffer || size < 2) return -1;
    int used = 0;
    int length = 0;
    bool any = false;
    while (used < size - 1) {
        int c = next_char();
        if (c < 0) break;
        any = true;
        if (c == '\n') {
            if (ended) *ended = true;
            break;
        }
        ++used;
        if (c == '\r') continue;
        buffer[length++] = store(static_cast<char>(c));
    }
    buffer[length] = '\0';
    return any ? length : -1;
}

// The value of atoi(text) for the texts of PLS keys: blanks, a sign, digits;
// capped so that no number overflows.
int bounded_atoi(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int value = static_cast<int>(decimal_prefix(text, strlen(text), PLS_MAX_ENTRY_ID, nullptr));
    return negative ? -value : value;
}

}  // namespace

int getline(FILE* file, char* buffer, int size) {
    if (!file) return -1;
    return read_line(
        buffer, size, [file] { return getc(file); }, [](char c) { return c == '\\' ? '/' : c; },
        nullptr);
}

int cs_getline(CascadeStream* stream, char* buffer, int size, bool* ended) {
    if (ended) *ended = false;
    if (!stream) return -1;
    return read_line(
        buffer, size,
        [stream] {
            unsigned char byte;
            return stream->Read(&byte, 1) == 1 ? static_cast<int>(byte) : -1;
        },
        [](char c) { return c; }, ended);
}

int get_pls_id(const char* line) {
    if (!line) return 0;
    if (strncasecmp(line, "file", 4) == 0) return bounded_atoi(line + 4);
    if (strncasecmp(line, "length", 6) == 0) return bounded_atoi(line + 6);
    if (strncasecmp(line, "title", 5) == 0) return bounded_atoi(line + 5);
    return 0;
}
