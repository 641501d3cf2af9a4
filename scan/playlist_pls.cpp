// Importing PLS playlists from files: numbered File, Title and Length lines,
// one entry per number.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "diag/log.h"
#include "library/library_text.h"
#include "scan/playlist_entry.h"
#include "scan/playlist_lines.h"
#include "scan/pls_entries.h"
#include "scan/scan.h"

// Reads a local PLS file line by line, lets PlsEntries gather the lines that share a number, and
// passes each finished entry to add_pls_file, which resolves its path, looks up its file type and
// files it. An entry is known to be complete only when a line with another number arrives, so the
// last one has to be fetched with finish after the loop. A stop request closes the file and drops
// the entry still being gathered.
void LiravaScan::add_pls(char* dir, char* name, char* path) {
    std::unique_ptr<char[]> line(new (std::nothrow) char[PLAYLIST_LINE_BUFFER]);
    if (!line) return;
    std::string playlist;
    if (name) {
        playlist = name;
        // Cuts the last four characters: "mix.pls" (7) is erased from index 3 and leaves "mix". A
        // name shorter than four becomes empty instead of wrapping the unsigned subtraction.
        playlist.erase(playlist.size() < 4 ? 0 : playlist.size() - 4);
    }
    FILE* file = fopen(path, "r");
    if (!file) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "Failed to open playlist %s\n", path);
        LIRAVA_LOG_SYSTEM_ERROR(playlist_domain, LOG_ALWAYS, "Lirava");
        return;
    }
    char* playlist_name = name ? playlist.data() : nullptr;
    PlsEntries entries;
    PlsEntries::Entry done;
    while (getline(file, line.get(), PLAYLIST_LINE_BUFFER) >= 0) {
        if (d_host->scan_aborted()) {
            fclose(file);
            return;
        }
        // The line just taken already belongs to the next entry; done holds the one before it.
        if (entries.take(line.get(), &done))
            add_pls_file(dir, playlist_name, done.file.data(),
                         done.has_title ? done.title.data() : nullptr, done.length);
    }
    fclose(file);
    if (entries.finish(&done))
        add_pls_file(dir, playlist_name, done.file.data(),
                     done.has_title ? done.title.data() : nullptr, done.length);
}

void LiravaScan::add_pls_file(char* dir, char* playlist, char* entry, char* title, int length) {
    std::unique_ptr<char[]> path(new (std::nothrow) char[PLAYLIST_PATH_BUFFER]);
    if (!path) return;
    if (!resolve_playlist_entry(dir, entry, path.get(), PLAYLIST_PATH_BUFFER)) return;
    const char* extension = nullptr;
    _file_types* type = playlist_entry_type(d_host->file_types(), path.get(), &extension);
    if (!type) {
        if (!extension)
            LIRAVA_LOG(playlist_domain, 4, "Skipping %s - unknown type.\n", path.get());
        else
            LIRAVA_LOG(playlist_domain, 5, "Null extension info for pls file %s\n", entry);
        return;
    }
    PlaylistHints hints;
    // An empty Title counts as none, so the hint stays null.
    if (title && title[0]) hints.title = pool_text(title);
    hints.seconds = length;
    file_playlist_entry(playlist, path.get(), type, hints, false);
}
