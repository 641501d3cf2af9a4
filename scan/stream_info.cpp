/*
 * Recognises internet addresses by their scheme and fills a stream's record with fixed texts and a
 * title taken from its address.
 */
#include "scan/stream_info.h"

#include <strings.h>

#include "library/library_text.h"

bool is_stream_address(const char* path) {
    return path && (strncasecmp(path, "http:", 5) == 0 || strncasecmp(path, "https:", 6) == 0);
}

int LiravaStreamInfo::find_tag(char* url, _obj_info* info) {
    info->artist = pool_text("Streaming Audio");
    info->album = pool_text("Internet");
    info->genre = pool_text("None");
    info->year = pool_text("0000");
    if (!info->title && url) {
        const char* title = url;
        if (strncasecmp(url, "http://", 7) == 0)
            title = url + 7;
        else if (strncasecmp(url, "https://", 8) == 0)
            title = url + 8;
        info->title = pool_text(title);
    }
    // Only the track number's bits are cleared; the other bits of the field keep their value.
    info->track &= ~TRACK_NUMBER_MASK;
    return 1;
}
