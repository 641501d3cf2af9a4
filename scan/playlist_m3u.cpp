// Importing M3U playlists, plain or extended: one entry per line, an
// "#EXTINF:seconds,title" line describing the entry that follows it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/decimal.h"
#include "scan/playlist_entry.h"
#include "scan/playlist_lines.h"
#include "scan/scan.h"

namespace {

constexpr size_t EXTINF_PREFIX_LENGTH = 8;  // "#EXTINF:"
// Seconds beyond this (over 49 days in milliseconds) read as this.
constexpr uint64_t EXTINF_MAX_SECONDS = 4294967;

struct FreeDeleter {
    void operator()(void* memory) const { free(memory); }
};

// The duration and title of an "#EXTINF:seconds,title" line: the text after
// the prefix, split at commas; with at least two non-empty parts, the first is
// the duration (negative: unknown) and the second the title. False otherwise.
bool read_extinf(const char* line, long* seconds, char** title) {
    if (strlen(line) <= EXTINF_PREFIX_LENGTH) return false;
    const char* duration = line + EXTINF_PREFIX_LENGTH;
    const char* comma = strchr(duration, ',');
    if (!comma || comma == duration || comma[1] == '\0' || comma[1] == ',') return false;
    const char* name = comma + 1;
    const char* end = strchr(name, ',');
    size_t name_length = end ? static_cast<size_t>(end - name) : strlen(name);

    const char* digits = duration;
    while (*digits == ' ') ++digits;
    if (*digits == '-') {
        *seconds = -1;
    } else {
        *seconds = static_cast<long>(decimal_prefix(digits, static_cast<size_t>(comma - digits),
                                                    EXTINF_MAX_SECONDS, nullptr));
    }
    *title = pool_text(name, static_cast<int>(name_length));
    return *title != nullptr;
}

// True for lines that name no entry: comments, too short, network shares.
bool is_skipped_line(const char* line, int length) {
    return line[0] == '#' || length < 3 || strncmp(line, "//", 2) == 0 ||
           strncmp(line, "\\\\", 2) == 0;
}

}  // namespace

void LiravaScan::add_m3u(char* dir, char* name, char* path) {
    std::unique_ptr<char, FreeDeleter> line(static_cast<char*>(calloc(1, PLAYLIST_LINE_BUFFER)));
    std::unique_ptr<char, FreeDeleter> entry(static_cast<char*>(calloc(1, PLAYLIST_PATH_BUFFER)));
    if (!line || !entry) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "add_m3u: Failed to allocate memory.\n");
        return;
    }
    std::string playlist;
    if (name) {
        playlist = name;
        playlist.erase(playlist.size() < 4 ? 0 : playlist.size() - 4);
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "Playlist name now = %s\n", playlist.c_str());
    }
    FILE* file = fopen(path, "r");
    if (!file) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "Failed to open playlist %s\n", path);
        LIRAVA_LOG_SYSTEM_ERROR(playlist_domain, LOG_ALWAYS, "Lirava");
        return;
    }

    PlaylistHints pending;
    int length;
    while ((length = getline(file, line.get(), PLAYLIST_LINE_BUFFER)) >= 0) {
        if (d_host->scan_aborted()) break;
        char* text = line.get();
        if (strncmp(text, "#EXTINF", 7) == 0) {
            PlaylistHints read{.title_replaces = true};
            if (read_extinf(text, &read.seconds, &read.title)) pending = read;
            continue;
        }
        if (is_skipped_line(text, length)) continue;

        // The information of an #EXTINF line belongs to the entry after it,
        // whatever becomes of that entry.
        PlaylistHints hints = pending;
        pending = PlaylistHints{};
        if (!resolve_playlist_entry(dir, text, entry.get(), PLAYLIST_PATH_BUFFER)) continue;
        const char* extension = nullptr;
        _file_types* type = playlist_entry_type(d_host->file_types(), entry.get(), &extension);
        if (!type) {
            if (!extension)
                LIRAVA_LOG(playlist_domain, 4, "Skipping %s - unknown type.\n", entry.get());
            else
                LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "No extension info for %s\n", extension);
            continue;
        }
        file_playlist_entry(name ? playlist.c_str() : nullptr, entry.get(), type, hints, true);
    }
    fclose(file);
}
