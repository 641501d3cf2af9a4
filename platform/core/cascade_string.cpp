/*
 * Lower-cases without regard to the locale and formats in two passes, one to measure and one to
 * write.
 */
#include "platform/core/cascade_string.h"

#include <cstdarg>
#include <cstdio>

void CascadeString::ToLower() {
    for (char& c : d_text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

CascadeString& CascadeString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its list, so it gets a copy.
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        d_text.clear();
    } else {
        // The extra byte takes vsnprintf's NUL: "42" needs 2, fills 3 and is cut back to 2.
        d_text.assign(static_cast<size_t>(needed) + 1, '\0');
        vsnprintf(d_text.data(), d_text.size(), format, args);
        d_text.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return *this;
}
