#pragma once
// Texts read from tags go into the string pool as UTF-8; records keep only the
// pooled copy, never a pointer into a file buffer. Readers convert their bytes
// through platform/core/utf8_text.h before pooling.

#include <strings.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "library/library_text.h"
#include "library/text_link.h"

// The pooled copy of `text` (UTF-8, already converted); null (with the pool's
// message) when memory runs out.
inline char* pool_tag_text(const std::string& text) {
    return pool_text(text.c_str());
}

// Replaces `*field` with the pooled copy of `text` (UTF-8) unless `text` is
// empty or memory runs out (the field then keeps its value).
inline void store_tag_text(const std::string& text, TextLink* field) {
    if (text.empty()) return;
    if (char* pooled = pool_tag_text(text)) *field = pooled;
}

// The digits of a year at the start of a date.
constexpr size_t YEAR_DIGITS = 4;

// The length of the year that a date of `size` bytes gives: 4 when it begins
// with four digits ("1990-07-15T10:00", "1990"), so that every reader files a
// full date under its year; otherwise `size` (the text kept as it is).
inline size_t year_length(const char* date, size_t size) {
    if (size < YEAR_DIGITS) return size;
    for (size_t i = 0; i < YEAR_DIGITS; ++i)
        if (date[i] < '0' || date[i] > '9') return size;
    return YEAR_DIGITS;
}

// The year of `date` (see year_length).
inline std::string year_of_date(const std::string& date) {
    return date.substr(0, year_length(date.data(), date.size()));
}

// Cuts the NUL-terminated `date` in place to its year (see year_length).
inline void cut_to_year(char* date) {
    date[year_length(date, strlen(date))] = '\0';
}

// True when the file name extension `extension` begins with `word`, ignoring
// case ("MP3", "flac", "aiff" for "aif").
inline bool extension_is(const char* extension, const char* word) {
    return strncasecmp(extension, word, strlen(word)) == 0;
}
