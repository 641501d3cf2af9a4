/*
 * Cuts a C string into tokens in one pass over its bytes and hands them out by index.
 */
#include "platform/core/cascade_token_array.h"

#include <cstring>

void CascadeTokenArray::Split(const char* text, const char* separators) {
    d_tokens.clear();
    if (!text) return;
    if (!separators) separators = "";
    const char* start = text;
    for (const char* p = text;; ++p) {
        bool at_end = *p == '\0';
        if (at_end || strchr(separators, *p)) {
            // In "/a//b" the second of the two slashes finds p equal to start, so no empty token
            // is stored.
            if (p > start) d_tokens.emplace_back(start, static_cast<size_t>(p - start));
            if (at_end) break;
            start = p + 1;
        }
    }
}

CascadeString CascadeTokenArray::TokenAt(int index) const {
    if (index < 0 || index >= GetNumTokens()) return CascadeString();
    return d_tokens[static_cast<size_t>(index)];
}
