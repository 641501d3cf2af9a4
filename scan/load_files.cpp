// Loading a file, stream address or playlist named on the command line (or by
// a remote command) into the once queue.

#include <strings.h>

#include <cstring>
#include <string>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/cascade_string.h"
#include "scan/cover_art_beside.h"
#include "scan/scan.h"
#include "scan/stream_info.h"

namespace {

// Sets artist, album and title of a stream entry, whose tags are not read.
void name_stream(_obj_info* info) {
    char* stream = pool_text("stream");
    info->artist = stream;
    info->album = stream;
    info->title = stream;
}

}  // namespace

void LiravaScan::load_playlist(char* path, const char* extension) {
    bool pls = strcasecmp(extension, "pls") == 0;
    if (!pls && strcasecmp(extension, "m3u") != 0) return;
    if (pls)
        LIRAVA_LOG(scan_domain, 7, "Adding playlist (PLS) files to queue\n");
    else
        LIRAVA_LOG(scan_domain, 7, "Adding playlist (M3U) files to queue\n");
    // The directory: the path up to and including its last "/".
    const char* slash = strrchr(path, '/');
    std::string dir(path, slash ? static_cast<size_t>(slash + 1 - path) : 0);
    if (pls)
        add_pls(dir.data(), nullptr, path);
    else
        add_m3u(dir.data(), nullptr, path);
    LIRAVA_LOG(scan_domain, 7, "Added %s / %s\n", dir.c_str(), path);
}

void LiravaScan::load_files(char* path) {
    LiravaQueue* once = d_host->once_queue();
    const char* dot = strrchr(path, '.');
    if (!dot) {
        LIRAVA_LOG(scan_domain, 4, "Skipping %s - unknown type.\n", path);
        return;
    }
    const char* extension = dot + 1;

    _obj_info* info = nullptr;
    if (_file_types* type = d_host->file_types().get_extension_info(extension)) {
        info = once->alloc_song_info(path);
        if (!info) return;
        info->flags |= type->id;
        if (starts_with(path, "http")) {
            name_stream(info);
        } else {
            int found = type->reader ? type->reader(path, info) : 0;
            if (!found) parse_path(path, info);
            locate_cover_art_beside(path, info);
        }
        // The user asked for this file: it is played even without usable tags.
        if (!validate_tags(info, path)) {
            if (!info->title) info->title = pool_text("user selected");
            if (!info->artist) info->artist = pool_text("unknown");
        }
        LIRAVA_LOG(scan_domain, 2, "Loading file %s\n", path);
    } else if (!is_stream_address(path)) {
        load_playlist(path, extension);
        return;
    } else if (strncasecmp(extension, "pls", 3) == 0) {
        LIRAVA_LOG(scan_domain, 2, "Looks like a URL of a pls playlist.\n");
        add_pls_http(path);
        return;
    } else if (strncasecmp(extension, "m3u", 3) == 0) {
        LIRAVA_LOG(scan_domain, 2, "Looks like a URL of a m3u playlist.\n");
        return;
    } else {
        info = once->alloc_song_info(path);
        if (!info) return;
        name_stream(info);
        info->flags |= static_cast<uint32_t>(LiravaFileTypes::extension_id("MP3"));
        LIRAVA_LOG(scan_domain, 2, "Loading stream %s\n", path);
    }

    if (!(info->flags & SONG_IN_LIBRARY)) once->add_child_node(info, nullptr);
}
