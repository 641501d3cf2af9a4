#pragma once
// Tagged files for the scanning tests, made at test time by ffmpeg and
// mutagen, and the check of what the scan wrote to the song database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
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

// What TagLib reads of `path`, field by field; empty when it cannot.
inline std::map<std::string, std::string> taglib_fields(const std::string& path) {
    std::map<std::string, std::string> fields;
#ifdef TAGLIB_DUMP_BINARY
    ChildProcess dump;
    if (!dump.Start({TAGLIB_DUMP_BINARY, path},
                    CleanEnvironmentWith({"ASAN_OPTIONS=detect_leaks=0"})) ||
        dump.WaitForExit() != 0) {
        ADD_FAILURE() << dump.Output();
        return fields;
    }
    std::istringstream lines(dump.Output());
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
#endif
    return fields;
}

// Every field of `song` as TagLib reads the file `path`: the texts, the year
// and track as numbers, the duration within a second. Nothing without TagLib.
inline void expect_as_taglib_reads(const Song& song, const std::string& path) {
#ifdef TAGLIB_DUMP_BINARY
    std::map<std::string, std::string> oracle = taglib_fields(path);
    ASSERT_FALSE(oracle.empty()) << path;
    EXPECT_EQ(song.title, oracle["title"]);
    EXPECT_EQ(song.artist, oracle["artist"]);
    EXPECT_EQ(song.album, oracle["album"]);
    EXPECT_EQ(song.genre, oracle["genre"]);
    EXPECT_EQ(song.year.empty() ? "0" : song.year, oracle["year"]);
    EXPECT_EQ(std::to_string(song.track), oracle["track"]);
    EXPECT_LE(std::abs(static_cast<long>(song.duration) - std::stol(oracle["duration"])), 1000)
        << song.duration << " against " << oracle["duration"];
#endif
}

// Every field of each song of `expected` in `album` as `songs` (the
// database's) has it, and as TagLib reads it; durations within a second.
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
        expect_as_taglib_reads(song, album + "/" + e.file);
    }
}
