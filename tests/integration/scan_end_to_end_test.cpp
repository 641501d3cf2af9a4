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

#include "tests/integration/scan_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds a tree mixing tagged, untagged, hidden, extensionless and symlinked entries, then runs
// the program twice on the same home directory. The first run must store exactly the four expected
// songs, with fields taken from tags where there are any and from the path otherwise. The second
// run starts from that stored database, so it depends on the first having finished writing. Its
// log and the unchanged database bytes show that nothing was scanned again.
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
    // The genre is written as an ID3 number reference, and 17 stands for Rock, the name expected
    // below. Date and track are left out to check their empty values.
    ASSERT_TRUE(run_ffmpeg(ffmpeg, {"-metadata", "title=Second", "-metadata", "artist=Tone Maker",
                                    "-metadata", "album=Waves", "-metadata", "genre=(17)",
                                    "-id3v2_version", "3", music + "/Tagged/two.mp3"}));
    std::string untagged = music + "/Artist X/Album Y/05-Title Z.mp3";
    // Both ID3 versions are turned off, so the path is the only source: 05-Title Z.mp3 under
    // Artist X/Album Y gives track 5, title Title Z.
    ASSERT_TRUE(run_ffmpeg(ffmpeg, {"-id3v2_version", "0", "-write_id3v1", "0", untagged}));
    // The copies hold the same audio as an accepted song, so only the hidden directory or the
    // missing extension can explain their absence.
    std::filesystem::copy_file(untagged, music + "/.hidden/Artist/Album/01-Hidden.mp3");
    std::filesystem::copy_file(untagged, music + "/Artist X/Album Y/noextension");
    std::string ogg = music + "/Artist X/Album Y/06-Ogg Song.ogg";
    // An ffmpeg that cannot encode Ogg leaves a four-byte stub instead; the expected fields come
    // from the path, so they hold either way.
    if (!run_ffmpeg(ffmpeg, {ogg}))
        tree.write_file("music/Artist X/Album Y/06-Ogg Song.ogg", "OggS");
    // The link leads back to the music directory. Following it would find the same songs again
    // under longer paths, which the size check below would catch.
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
        // Indexing a map inserts missing keys, so the count is asserted first.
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
    // The search is case-sensitive: it looks for the song's file name, not the .hidden directory.
    EXPECT_EQ(first_run.find("Hidden"), std::string::npos);
    // Kept now because the second run writes to the same path.
    std::string first_database = read_file(database);

    // The next start with -n reads no file and writes the same database again.
    std::string second_run = scan_once(home.path(), {"-b", "-n", "-d", "4", "-s", music});
    EXPECT_NE(second_run.find("found version 774 database file with 4 records\n"),
              std::string::npos)
        << second_run;
    // Including the music path keeps other log lines that begin with Adding, such as those about
    // codecs, from matching.
    EXPECT_EQ(second_run.find("Adding " + music), std::string::npos) << second_run;
    EXPECT_EQ(read_file(database), first_database);
}

}  // namespace
