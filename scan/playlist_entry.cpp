/*
 * Turns a playlist line into a path, then picks the file type from that path; the M3U importer
 * calls the two in that order and skips the entry if either fails.
 */
#include "scan/playlist_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "diag/log.h"
#include "scan/stream_info.h"

bool resolve_playlist_entry(const char* dir, const char* entry, char* path, size_t size) {
    std::string joined;
    if (is_stream_address(entry) || entry[0] == '/') {
        joined = entry;
    } else {
        std::string base = dir ? dir : "";
        // With the slash left on, the first "../" would remove only that slash: "/a/b/" and
        // "../c.mp3" must give "/a/c.mp3".
        if (!base.empty() && base.back() == '/') base.pop_back();
        while (strncmp(entry, "../", 3) == 0) {
            size_t slash = base.rfind('/');
            base.erase(slash == std::string::npos ? 0 : slash);
            entry += 3;
        }
        joined = base + "/" + entry;
    }
    // Equal length is refused too, since the copy below needs one more byte for the NUL.
    if (joined.size() >= size) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS,
                   "Skipping playlist entry %.80s... - its path is longer than %zu bytes.\n", entry,
                   size - 1);
        return false;
    }
    memcpy(path, joined.c_str(), joined.size() + 1);
    return true;
}

_file_types* playlist_entry_type(const LiravaFileTypes& types, const char* path,
                                 const char** extension) {
    const char* dot = strrchr(path, '.');
    if (is_stream_address(path)) {
        // Table extensions carry no dot, so this finds a type only when one
        // was added with its dot: every other address is a stream.
        *extension = dot;
        _file_types* type = dot ? types.get_extension_info(dot) : nullptr;
        // May still be null when the table holds no stream type, so callers check the result for
        // addresses as well.
        return type ? type : types.get_extension_info(STREAM_EXTENSION);
    }
    *extension = dot ? dot + 1 : nullptr;
    return dot ? types.get_extension_info(dot + 1) : nullptr;
}
