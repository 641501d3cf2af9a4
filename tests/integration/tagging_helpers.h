#pragma once
// Tagged files for the scanning tests, made at test time by ffmpeg and
// mutagen, and the check of what the scan wrote to the song database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/support/child_process.h"

struct Expected {
    std::string file;
    std::string title, artist, album, genre, year;
    uint32_t track;
    uint32_t duration_ms;
};

// The Python with mutagen, or "" when there is none.
inline std::string python_with_mutagen() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string path = python[0] == '/' ? python : FindOnPath(python);
        if (path.empty() || !std::filesystem::exists(path)) continue;
        ChildProcess probe;
        if (probe.Start({path, "-c", "import mutagen"}, CleanEnvironmentWith({})) &&
            probe.WaitForExit() == 0)
            return path;
    }
    return "";
}

// ffmpeg's tagging options for `e`.
inline std::vector<std::string> metadata(const Expected& e) {
    return {"-metadata", "title=" + e.title, "-metadata", "artist=" + e.artist,
            "-metadata", "album=" + e.album, "-metadata", "genre=" + e.genre,
            "-metadata", "date=" + e.year,   "-metadata", "track=" + std::to_string(e.track)};
}

// Runs ffmpeg on a tone of `seconds` with `options`, writing `path`.
inline bool make(const std::string& ffmpeg, double seconds, std::vector<std::string> options,
                 const std::string& path) {
    std::vector<std::string> args = {
        ffmpeg, "-loglevel", "error", "-y",
        "-f",   "lavfi",     "-i",    "sine=d=" + std::to_string(seconds) + ":sample_rate=22050"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    ChildProcess process;
    return process.Start(args, CleanEnvironmentWith({})) && process.WaitForExit() == 0;
}

// Tags `path` through mutagen with the Python `script`; its arguments are the
// path and the texts of `e`.
inline bool mutagen_tag(const std::string& python, const std::string& script,
                        const std::string& path, const Expected& e) {
    ChildProcess process;
    if (!process.Start({python, "-c", script, path, e.title, e.artist, e.album, e.genre, e.year,
                        std::to_string(e.track)},
                       CleanEnvironmentWith({})))
        return false;
    bool ok = process.WaitForExit() == 0;
    EXPECT_TRUE(ok) << process.Output();
    return ok;
}

// Every field of each song of `expected` in `album` as `songs` (the
// database's) has it; durations within a second.
inline void expect_songs(std::map<std::string, Song>& songs, const std::string& album,
                         const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        const Song& song = songs[album + "/" + e.file];
        EXPECT_EQ(song.title, e.title);
        EXPECT_EQ(song.artist, e.artist);
        EXPECT_EQ(song.album, e.album);
        EXPECT_EQ(song.genre, e.genre);
        EXPECT_EQ(song.year, e.year);
        EXPECT_EQ(song.track, e.track);
        EXPECT_LE(std::abs(static_cast<long>(song.duration) - static_cast<long>(e.duration_ms)),
                  1000)
            << song.duration;
    }
}
