// The real program scans a generated music tree headless, writes the song
// database into its data directory, and on the next start with -n rebuilds
// the library from the database without reading a single file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/scan/db_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs ffmpeg with `args`; true when it made its file.
bool run_ffmpeg(const std::string& ffmpeg, std::vector<std::string> args) {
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
};

// The database's songs by path; duplicates fail the test.
std::map<std::string, Song> songs_in(const std::string& database) {
    db_bytes::File file = db_bytes::parse(read_file(database));
    EXPECT_TRUE(file.well_formed);
    EXPECT_EQ(file.version, db_bytes::kVersion);
    EXPECT_EQ(file.count, file.records.size());
    std::map<std::string, Song> songs;
    for (const db_bytes::Record& r : file.records) {
        EXPECT_EQ(r.checksum, db_bytes::checksum(r.block));
        EXPECT_TRUE(r.flags & 0x1000000) << "not in the library: " << r.texts[5].value_or("");
        Song song{r.texts[0].value_or(""), r.texts[1].value_or(""), r.texts[2].value_or(""),
                  r.texts[3].value_or(""), r.texts[4].value_or(""), r.track & 0xffff};
        EXPECT_TRUE(songs.emplace(r.texts[5].value_or(""), song).second)
            << "twice: " << *r.texts[5];
    }
    return songs;
}

// Runs lirava with `args` until its scanner has written the database, then
// stops it with SIGTERM; returns what it printed.
std::string scan_once(const std::string& home, const std::vector<std::string>& args) {
    LiravaProcess lirava(args, {"CASCADE_HOME=" + home});
    EXPECT_TRUE(lirava.WaitForLine("^Done writing files to database$")) << lirava.Output();
    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(), 0) << lirava.Output();
    return lirava.Output();
}

TEST(ScanEndToEndTest, ScansATreeThenStartsFromTheDatabaseAlone) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";

    TempDir home;
    TempDir tree;
    std::string music = tree / "music";
    std::filesystem::create_directories(music + "/Tagged");
    std::filesystem::create_directories(music + "/Artist X/Album Y");
    std::filesystem::create_directories(music + "/.hidden/Artist/Album");
    ASSERT_TRUE(run_ffmpeg(
        ffmpeg, {"-metadata", "title=Sine Song", "-metadata", "artist=Tone Maker", "-metadata",
                 "album=Waves", "-metadata", "genre=Jazz", "-metadata", "date=2001", "-metadata",
                 "track=7", "-id3v2_version", "3", music + "/Tagged/one.mp3"}));
    ASSERT_TRUE(run_ffmpeg(ffmpeg, {"-metadata", "title=Second", "-metadata", "artist=Tone Maker",
                                    "-metadata", "album=Waves", "-metadata", "genre=(17)",
                                    "-id3v2_version", "3", music + "/Tagged/two.mp3"}));
    std::string untagged = music + "/Artist X/Album Y/05-Title Z.mp3";
    ASSERT_TRUE(run_ffmpeg(ffmpeg, {"-id3v2_version", "0", "-write_id3v1", "0", untagged}));
    std::filesystem::copy_file(untagged, music + "/.hidden/Artist/Album/01-Hidden.mp3");
    std::filesystem::copy_file(untagged, music + "/Artist X/Album Y/noextension");
    std::string ogg = music + "/Artist X/Album Y/06-Ogg Song.ogg";
    if (!run_ffmpeg(ffmpeg, {ogg}))
        tree.write_file("music/Artist X/Album Y/06-Ogg Song.ogg", "OggS");
    ASSERT_EQ(symlink("..", (music + "/Artist X/loop").c_str()), 0);

    std::string first_run = scan_once(home.path(), {"-b", "-d", "4", "-s", music});
    std::string database = home / "apps/lirava/.lirava_song.db";
    std::map<std::string, Song> songs = songs_in(database);

    std::map<std::string, Song> expected = {
        {music + "/Tagged/one.mp3", {"Tone Maker", "Waves", "Sine Song", "Jazz", "2001", 7}},
        {music + "/Tagged/two.mp3", {"Tone Maker", "Waves", "Second", "Rock", "", 0}},
        {untagged, {"Artist X", "Album Y", "Title Z", "Unknown", "", 5}},
        {ogg, {"Artist X", "Album Y", "Ogg Song", "Unknown", "", 6}},
    };
    ASSERT_EQ(songs.size(), expected.size()) << first_run;
    for (const auto& [path, want] : expected) {
        SCOPED_TRACE(path);
        ASSERT_EQ(songs.count(path), 1u) << first_run;
        const Song& got = songs[path];
        EXPECT_EQ(got.artist, want.artist);
        EXPECT_EQ(got.album, want.album);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.genre, want.genre);
        EXPECT_EQ(got.year, want.year);
        EXPECT_EQ(got.track, want.track);
        EXPECT_NE(first_run.find("Adding " + path + "\n"), std::string::npos);
    }
    EXPECT_NE(first_run.find("Skipping file noextension - unknown type.\n"), std::string::npos);
    EXPECT_EQ(first_run.find("Hidden"), std::string::npos);
    std::string first_database = read_file(database);

    // The next start with -n reads no file and writes the same database again.
    std::string second_run = scan_once(home.path(), {"-b", "-n", "-d", "4", "-s", music});
    EXPECT_NE(second_run.find("found version 774 database file with 4 records\n"),
              std::string::npos)
        << second_run;
    EXPECT_EQ(second_run.find("Adding " + music), std::string::npos) << second_run;
    EXPECT_EQ(read_file(database), first_database);
}

}  // namespace
