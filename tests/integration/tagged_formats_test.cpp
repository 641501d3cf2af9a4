// The real program tags a library of every format from the files' own tags,
// as the common encoders write them, and records the cover-art files it finds.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

// Encodes short songs that share one artist, album, genre, year and track, has the program scan
// them, and compares the song database it leaves with the tags written. `tagged` builds the
// encoder's arguments, `run_ffmpeg` makes each file, `scan_once` runs the program, and `songs_in`
// reads the database back as a map keyed by the song's full path. Each test has one temporary
// directory as the program's home and another for the music. Every file must be in place before
// the single scan.
constexpr uint32_t ART_FILE_MASK = 0xf0000;
// The cover-art kind sits in bits 16 to 19 of a song's flags: 0x20000 masked and shifted gives 2.
constexpr uint32_t ART_FILE_SHIFT = 16;

// ffmpeg's options for one tagged file.
std::vector<std::string> tagged(const std::string& title, const std::string& path,
                                std::vector<std::string> codec) {
    std::vector<std::string> args = {"-metadata",           "title=" + title, "-metadata",
                                     "artist=Mixed Artist", "-metadata",      "album=Every Format",
                                     "-metadata",           "genre=Jazz",     "-metadata",
                                     "date=1999",           "-metadata",      "year=1999",
                                     "-metadata",           "track=4"};
    // ffmpeg applies output options to the next output file named, so the codec options must come
    // before the path.
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    return args;
}

// One row of the format table. `file` is both the name in the album folder and the end of the
// title, as in "Song a.flac"; an empty `codec` leaves the encoder to ffmpeg's choice for the
// extension.
struct Format {
    const char* file;
    std::vector<std::string> codec;
    bool has_duration;  // the format's reader works out the duration
};

TEST(TaggedFormatsTest, EveryFormatIsTaggedFromItsOwnTags) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";

    TempDir home;
    TempDir tree;
    // The folder names differ from the tagged artist and album, so a song named from its path
    // instead of its tags fails the checks.
    std::string album = tree / "music/Somebody/Something";
    std::filesystem::create_directories(album);
    const Format formats[] = {
        {"a.flac", {}, true},
        {"b.ogg", {"-c:a", "libvorbis"}, false},
        // The atom reader needs the metadata before the audio data.
        {"c.m4a", {"-c:a", "aac", "-movflags", "+faststart"}, true},
        {"d.wma", {"-c:a", "wmav2", "-metadata", "WM/Year=1999"}, true},
        {"e.wv", {"-c:a", "wavpack"}, true},
        {"f.mp3", {"-id3v2_version", "3"}, false},
    };
    for (const Format& f : formats)
        ASSERT_TRUE(run_ffmpeg(
            ffmpeg, tagged(std::string("Song ") + f.file, album + "/" + f.file, f.codec)))
            << f.file;
    // An untagged WAV is named from its path and timed from its chunks.
    ASSERT_TRUE(run_ffmpeg(ffmpeg, {album + "/07-Plain Wave.wav"}));
    // Musepack from its own encoder, when it is installed.
    std::string mpcenc = FindOnPath("mpcenc");
    if (!mpcenc.empty()) {
        // The source WAV lies beside music/, not in it, so the scan does not count it as a song.
        ASSERT_TRUE(run_ffmpeg(ffmpeg, {"-ar", "44100", "-ac", "2", tree / "for-mpc.wav"}));
        ChildProcess encoder;
        ASSERT_TRUE(
            encoder.Start({mpcenc, "--silent", "--title", "Song h.mpc", "--artist", "Mixed Artist",
                           "--album", "Every Format", "--tag", "Genre=Jazz", "--tag", "Year=1999",
                           "--tag", "Track=4", tree / "for-mpc.wav", album + "/h.mpc"},
                          CleanEnvironmentWith({})));
        // The scan must not start before the encoder has finished its file.
        ASSERT_EQ(encoder.WaitForExit(), 0) << encoder.Output();
    }
    // Only the first two bytes are a JPEG's, so the art check below holds without a picture that
    // can be decoded.
    tree.write_file("music/Somebody/Something/folder.jpg", "\xff\xd8 not really a picture");

    std::string output = scan_once(home.path(), {"-b", "-d", "4", "-s", tree / "music"});
    std::map<std::string, Song> songs = songs_in(home / "apps/lirava/.lirava_song.db");
    // Six formats and the WAV make 7, or 8 with Musepack; folder.jpg must not count. Checking
    // first matters because `songs[...]` would insert an empty song for a missing path.
    ASSERT_EQ(songs.size(), std::size(formats) + 1 + (mpcenc.empty() ? 0 : 1)) << output;
    if (!mpcenc.empty()) {
        const Song& mpc = songs[album + "/h.mpc"];
        EXPECT_EQ(mpc.title, "Song h.mpc");
        EXPECT_EQ(mpc.artist, "Mixed Artist");
        EXPECT_EQ(mpc.album, "Every Format");
        EXPECT_EQ(mpc.genre, "Jazz");
        EXPECT_EQ(mpc.year, "1999");
        EXPECT_EQ(mpc.track, 4u);
        EXPECT_GE(mpc.duration, 150u);
        EXPECT_LE(mpc.duration, 300u);
    }

    for (const Format& f : formats) {
        SCOPED_TRACE(f.file);
        const Song& song = songs[album + "/" + f.file];
        EXPECT_EQ(song.title, std::string("Song ") + f.file);
        EXPECT_EQ(song.artist, "Mixed Artist");
        EXPECT_EQ(song.album, "Every Format");
        EXPECT_EQ(song.genre, "Jazz");
        EXPECT_EQ(song.year, "1999");
        EXPECT_EQ(song.track, 4u);
        if (f.has_duration) {
            // The tone lasts 200 ms; encoders pad a frame or two.
            EXPECT_GE(song.duration, 150u);
            EXPECT_LE(song.duration, 300u);
        }
        EXPECT_EQ((song.flags & ART_FILE_MASK) >> ART_FILE_SHIFT, 2u) << "folder.jpg";
    }
    // With no tags, "07-Plain Wave.wav" splits into track 7 and its title, and the two folders
    // above give artist and album.
    const Song& wave = songs[album + "/07-Plain Wave.wav"];
    EXPECT_EQ(wave.artist, "Somebody");
    EXPECT_EQ(wave.album, "Something");
    EXPECT_EQ(wave.title, "Plain Wave");
    EXPECT_EQ(wave.track, 7u);
    // Exact, unlike the range above: plain WAV audio has no encoder padding.
    EXPECT_EQ(wave.duration, 200u);
}

TEST(TaggedFormatsTest, TheId3libReaderTagsMp3FilesWithMinusA) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";

    TempDir home;
    TempDir tree;
    std::string album = tree / "music/Somebody/Something";
    std::filesystem::create_directories(album);
    std::string mp3 = album + "/01-song.mp3";
    ASSERT_TRUE(run_ffmpeg(ffmpeg, tagged("Through id3lib", mp3, {"-id3v2_version", "3"})));

    std::string output = scan_once(home.path(), {"-b", "-a", "-d", "4", "-s", tree / "music"});
    std::map<std::string, Song> songs = songs_in(home / "apps/lirava/.lirava_song.db");
    // Stops with the program's output if the song is missing, before `songs[mp3]` could insert an
    // empty one.
    ASSERT_EQ(songs.count(mp3), 1u) << output;
    EXPECT_EQ(songs[mp3].title, "Through id3lib");
    EXPECT_EQ(songs[mp3].artist, "Mixed Artist");
    // The file name starts with 01, so 4 can only have come from the tag.
    EXPECT_EQ(songs[mp3].track, 4u);
    EXPECT_EQ(songs[mp3].year, "1999");
}

}  // namespace
