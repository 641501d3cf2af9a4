// Exporting the play queue as an extended M3U playlist, and the line reader
// of the remote commands.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "library/library_text.h"

namespace {

constexpr const char* M3U_SUFFIX = ".m3u";
// Names PATH_0.m3u, PATH_1.m3u, ... are tried up to this counter.
constexpr int MAX_EXPORT_NAMES = 10000;

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// `path` when no file has it, else the first free PATH_N.m3u (the path's last
// four characters, its ".m3u", cut off first); "" when none is free.
std::string free_export_name(const std::string& path) {
    if (!exists(path)) return path;
    std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
    for (int n = 0; n < MAX_EXPORT_NAMES; ++n) {
        std::string name = stem + "_" + std::to_string(n) + M3U_SUFFIX;
        if (!exists(name)) return name;
    }
    return "";
}

}  // namespace

LiravaApp::PlaylistExport LiravaApp::save_playlist_M3U(char* path) {
    PlaylistExport result;
    if (!path || !d_play_q) return result;
    long count = d_play_q->get_num_nodes();
    if (count == 0) {
        result.outcome = PlaylistExport::EMPTY_QUEUE;
        return result;
    }
    std::string name = free_export_name(path);
    result.file = name.empty() ? path : name;
    FILE* file = name.empty() ? nullptr : fopen(name.c_str(), "w");
    if (!file) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "Failed to open %s for saving playlist\n",
                   result.file.c_str());
        return result;
    }
    fprintf(file, "#EXTM3U\n");
    for (long i = 0; i < count; ++i) {
        _object* entry = d_play_q->get_node(i);
        if (!entry || !entry->info) continue;
        const _obj_info* song = entry->info;
        fprintf(file, "#EXTINF:%d,%s/%s - %s\n", static_cast<int>(song->duration / 1000),
                printable(song->artist), printable(song->album), printable(song->title));
        fprintf(file, "%s\n", song->path.str().c_str());
    }
    // A full disk shows in the stream's error flag or at the close; either
    // leaves the playlist cut short, which must not be called saved.
    bool written = !ferror(file);
    if (fclose(file) != 0) written = false;
    if (!written) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "Failed to write %s for saving playlist\n",
                   name.c_str());
        return result;
    }
    if (char* absolute = realpath(name.c_str(), nullptr)) {
        result.file = absolute;
        free(absolute);
    }
    result.outcome = PlaylistExport::SAVED;
    return result;
}

int LiravaApp::getline(FILE* file, char* buffer, int size) {
    if (size <= 1) {
        if (size == 1) buffer[0] = '\0';
        return 0;
    }
    int stored = 0;
    int read = 0;
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
        ++read;
        if (c != '\r') buffer[stored++] = static_cast<char>(c);
        if (read >= size - 1) break;
    }
    buffer[stored] = '\0';
    return c == EOF ? -1 : stored;
}
