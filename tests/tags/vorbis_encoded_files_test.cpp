// Files that real encoders write (ffmpeg, and oggenc and flac where they are
// installed), made at test time and read from disk.

#include <string>
#include <vector>

#include "platform/core/cascade_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/vorbis_fixtures.h"

namespace {

// The escape \xa5 ends at the n because n is no hex digit; a letter from a to f in that place
// would be taken into the escape.
const std::string TITLE = "Sine S\xc3\xa5ng";  // UTF-8 stays UTF-8

// Runs `argv` (argv[0] a program name looked up on PATH); true when it ended
// well.
bool run(std::vector<std::string> argv) {
    // FindOnPath gives an empty string for a missing program, so the test looks each program up
    // before it gets here.
    argv[0] = FindOnPath(argv[0]);
    ChildProcess process;
    // A failed start records nothing itself; the caller's ASSERT_TRUE on the result reports it.
    if (!process.Start(argv, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    // EXPECT only records the failure, with what the child printed; the return value is what lets
    // the caller stop.
    EXPECT_TRUE(code && *code == 0) << process.Output();
    return code && *code == 0;
}

// One second of tone at 44100 Hz, made by ffmpeg into the WAV file `path`.
bool make_tone(const std::string& path) {
    return run({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", path});
}

// One row per encoder and format. `command` is a plain function pointer, so the lambdas in the
// table cannot capture anything and get both paths as arguments.
struct Encoder {
    const char* name;
    const char* program;  // skipped when not on PATH
    const char* file;
    // The command that makes `file` from "tone.wav" in the same directory,
    // with the tags checked below.
    std::vector<std::string> (*command)(const std::string& wav, const std::string& out);
    unsigned long duration_ms;
};

// Built at start-up from TITLE, so it must stay below it: globals in one source file are
// initialised in order of definition.
const std::vector<std::string> FFMPEG_TAGS = {"-metadata", "title=" + TITLE,
                                              "-metadata", "artist=Tone Maker",
                                              "-metadata", "album=Waves",
                                              "-metadata", "genre=Jazz",
                                              "-metadata", "date=2001",
                                              "-metadata", "track=3/12",
                                              "-metadata", "comment=Made by a test"};

std::vector<std::string> ffmpeg_command(const std::string& wav, const std::string& out,
                                        const std::vector<std::string>& codec) {
    // ffmpeg applies options to the next file named, so the codec and the tags must come after the
    // input and before `out`. With an empty `codec`, ffmpeg chooses the encoder from the extension
    // of `out`.
    std::vector<std::string> argv = {"ffmpeg", "-loglevel", "error", "-y", "-i", wav};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.insert(argv.end(), FFMPEG_TAGS.begin(), FFMPEG_TAGS.end());
    argv.push_back(out);
    return argv;
}

const Encoder ENCODERS[] = {
    {"ffmpeg FLAC", "ffmpeg", "ffmpeg.flac",
     [](const std::string& wav, const std::string& out) { return ffmpeg_command(wav, out, {}); },
     1000},
    {"ffmpeg Ogg Vorbis", "ffmpeg", "ffmpeg.ogg",
     [](const std::string& wav, const std::string& out) {
         // Named outright because ffmpeg's default audio codec for .ogg depends on how it was
         // built.
         return ffmpeg_command(wav, out, {"-c:a", "libvorbis"});
     },
     1000},
    {"oggenc", "oggenc", "oggenc.ogg",
     [](const std::string& wav, const std::string& out) {
         // The comment goes in as a COMMENT field here but as DESCRIPTION in the flac row;
         // GetComment must return the same text for both.
         return std::vector<std::string>{
             "oggenc", "-Q",   "-t", TITLE,  "-a", "Tone Maker", "-l", "Waves",
             "-G",     "Jazz", "-d", "2001", "-N", "3/12",       "-c", "COMMENT=Made by a test",
             "-o",     out,    wav};
     },
     1000},
    {"flac", "flac", "flac.flac",
     [](const std::string& wav, const std::string& out) {
         std::vector<std::string> argv = {"flac", "-s", "-f", "-o", out};
         for (const char* field : {"ARTIST=Tone Maker", "ALBUM=Waves", "GENRE=Jazz", "DATE=2001",
                                   "TRACKNUMBER=3/12", "DESCRIPTION=Made by a test"})
             argv.insert(argv.end(), {"-T", field});
         // TITLE is a std::string and so stays out of the loop over C strings above; the input
         // file comes last.
         argv.insert(argv.end(), {"-T", "TITLE=" + TITLE, wav});
         return argv;
     },
     1000},
};

TEST(VorbisEncodedFilesTest, ReadsTagsThatEncodersWrite) {
    // ffmpeg also makes the input tone, so without it no row can run, not even oggenc or flac.
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    const std::string wav = dir / "tone.wav";
    ASSERT_TRUE(make_tone(wav));

    for (const Encoder& encoder : ENCODERS) {
        SCOPED_TRACE(encoder.name);
        if (FindOnPath(encoder.program).empty()) continue;
        const std::string path = dir / encoder.file;
        // A failure here ends the whole test, so the rows after it are not tried.
        ASSERT_TRUE(run(encoder.command(wav, path)));

        // Declared before `tags` so that it is destroyed after it; the processor is handed a
        // pointer to this stream.
        CascadeFileStream stream;
        ASSERT_TRUE(stream.Open(path.c_str()));
        TagProcessor tags;
        ASSERT_EQ(tags.SetInputStream(&stream), 1);
        EXPECT_EQ(tags.GetTitle(), TITLE);
        EXPECT_STREQ(tags.GetArtist(), "Tone Maker");
        EXPECT_STREQ(tags.GetAlbum(), "Waves");
        EXPECT_STREQ(tags.GetGenre(), "Jazz");
        EXPECT_STREQ(tags.GetYear(), "2001");
        EXPECT_STREQ(tags.GetTrack(), "3/12");
        EXPECT_STREQ(tags.GetComment(), "Made by a test");
        // The tone is 44100 samples at 44100 Hz, which makes 1000 ms for the Ogg files as well as
        // the FLAC ones.
        EXPECT_EQ(tags.GetDurationInMilliseconds(), encoder.duration_ms);
    }
}

}  // namespace
