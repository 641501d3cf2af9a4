#include "library/library_text.h"

#include <cstdlib>
#include <cstring>

#include "app/lirava.h"

namespace {
constexpr const char* MISSING_TEXT = "[N/A]";
constexpr const char* TITLE_SEPARATOR = " / ";
}  // namespace

char* pool_text(const char* text) {
    LiravaApp* app = lirava_app();
    if (!app) {
        dbg_printf("pool_text: No application, cannot pool \"%s\"\n", printable(text));
        return nullptr;
    }
    return app->d_strings.alloc_string(text);
}

char* join_titles(const char* first, const char* second) {
    if (!first) first = MISSING_TEXT;
    if (!second) second = MISSING_TEXT;
    size_t first_length = strlen(first);
    size_t separator_length = strlen(TITLE_SEPARATOR);
    size_t second_length = strlen(second);
    char* joined = static_cast<char*>(malloc(first_length + separator_length + second_length + 1));
    if (!joined) {
        dbg_printf("join_titles: Failed to allocate memory\n");
        return nullptr;
    }
    memcpy(joined, first, first_length);
    memcpy(joined + first_length, TITLE_SEPARATOR, separator_length);
    memcpy(joined + first_length + separator_length, second, second_length + 1);
    return joined;
}
