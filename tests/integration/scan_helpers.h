#pragma once
// Helpers for the tests that scan a generated music tree with the real
// program: making audio files with ffmpeg, running one scan, and reading the
// song database it wrote.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "tests/scan/db_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/lirava_process.h"

// Runs ffmpeg with `args`; true when it made its file.
inline bool run_ffmpeg(const std::string& ffmpeg, std::vector<std::string> args) {
    args.insert(args.begin(),
                {ffmpeg, "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=0.2"});
    ChildProcess process;
    if (!process.Start(args, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    return code && *code == 0;
}

// What the database says about one song.
struct Song {
    std::string artist, album, title, genre, year;
    uint32_t track = 0;
    uint32_t flags = 0, duration = 0;
};

// The database's songs by path; duplicates fail the test.
inline std::map<std::string, Song> songs_in(const std::string& database) {
    db_bytes::File file = db_bytes::parse(read_file(database));
    EXPECT_TRUE(file.well_formed);
    EXPECT_EQ(file.version, db_bytes::VERSION);
    EXPECT_EQ(file.count, file.records.size());
    std::map<std::string, Song> songs;
    for (const db_bytes::Record& r : file.records) {
        EXPECT_EQ(r.checksum, db_bytes::checksum(r.block));
        EXPECT_TRUE(r.flags & 0x1000000) << "not in the library: " << r.texts[5].value_or("");
        Song song{r.texts[0].value_or(""),
                  r.texts[1].value_or(""),
                  r.texts[2].value_or(""),
                  r.texts[3].value_or(""),
                  r.texts[4].value_or(""),
                  r.track & 0xffff,
                  r.flags,
                  r.duration};
        EXPECT_TRUE(songs.emplace(r.texts[5].value_or(""), song).second)
            << "twice: " << *r.texts[5];
    }
    return songs;
}

// Runs lirava with `args` until its scanner has written the database, then
// stops it with SIGTERM; returns what it printed.
inline std::string scan_once(const std::string& home, const std::vector<std::string>& args) {
    LiravaProcess lirava(args, {"CASCADE_HOME=" + home});
    EXPECT_TRUE(lirava.WaitForLine("^Done writing files to database$")) << lirava.Output();
    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(), 0) << lirava.Output();
    return lirava.Output();
}
