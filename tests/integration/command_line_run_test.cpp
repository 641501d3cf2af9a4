// The command line of the real program: what it prints, whether start-up goes
// on, and how it ends. argv[0] is the program's full path.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/lirava_process.h"

namespace {

// Runs the real program once per row of a table and compares its output and exit code with the
// row; a second test runs a settings reset and reads back the file it leaves. A row that does not
// end by itself gets SIGTERM, but only once its control port is up. Output is searched after the
// exit, for pieces of text in no particular order. The usage and error texts are built from the
// binary's path because the program prints its own argv[0].
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    bool ends_by_itself;  // false: it runs until SIGTERM
    int exit_code;
    std::vector<std::string> printed;
};

std::string Usage() {
    return std::string("Usage: ") + LIRAVA_BINARY +
           " [-r] [-n] [-b] [-a] [-p] [-i] [-x] [-k] [-z] [-d <level>] "
           "[-s <directory to scan>] [-f <filename>]\n";
}

// This and PROGRAM must stay above RUN_CASES: its rows copy them while the globals are
// initialized, which happens in order of definition.
const std::string DIRECTORIES_HELP =
    "       -s  = Directories that will be scanned for music files. There can be\n"
    "             up to 10 of these.\n";
const std::string PROGRAM = LIRAVA_BINARY;

const RunCase RUN_CASES[] = {
    {"-h",
     {"-h"},
     true,
     0,
     {"Lirava Music Player 0.5.02 -- Dec 11 2006\n", Usage(), DIRECTORIES_HELP}},
    {"a word without a dash", {"-b", "-n", "-i", "music"}, true, 2, {Usage(), DIRECTORIES_HELP}},
    {"an unknown option", {"-b", "-n", "-q", "-i"}, false, 0, {PROGRAM + ": unknown option -q\n"}},
    {"-d as the last argument",
     {"-b", "-n", "-i", "-d"},
     true,
     2,
     {PROGRAM + ": option -d needs a value\n", Usage()}},
    {"-s as the last argument",
     {"-b", "-n", "-i", "-s"},
     true,
     2,
     {PROGRAM + ": option -s needs a value\n", Usage()}},
    {"-f as the last argument",
     {"-b", "-n", "-i", "-f"},
     true,
     2,
     {PROGRAM + ": option -f needs a value\n", Usage()}},
    {"-d with a word",
     {"-b", "-n", "-i", "-d", "abc"},
     true,
     2,
     {PROGRAM + ": debug level must be a number (0 - 10), not \"abc\"\n", Usage()}},
};

TEST(CommandLineRunTest, TheProgramPrintsAndEndsAsItsCommandLineSays) {
    for (const RunCase& c : RUN_CASES) {
        SCOPED_TRACE(c.name);
        LiravaProcess lirava(c.args);
        if (!c.ends_by_itself) {
            // 0 means that no port came. Signalling only after this wait lets start-up reach the
            // control channel, which the output check below requires of this row.
            ASSERT_NE(lirava.WaitForControlPort(), 0);
            lirava.Signal(SIGTERM);
        }
        EXPECT_EQ(lirava.WaitForExit(), c.exit_code);
        std::string output = lirava.Output();
        for (const std::string& text : c.printed) {
            EXPECT_NE(output.find(text), std::string::npos) << "missing: " << text << "in:\n"
                                                            << output;
        }
        // The memory report closes start-up however it ended (this machine has /proc).
        EXPECT_NE(output.find("OnAppInitFinished: "), std::string::npos) << output;
        // Both sides are booleans: the -q row, which runs on, must have opened the channel, and
        // the rows that end by themselves must not have.
        EXPECT_EQ(output.find("Control channel listening") != std::string::npos, !c.ends_by_itself)
            << output;
        // The newline keeps a code such as 2 from matching the start of a longer number such as
        // 25.
        EXPECT_NE(output.find("Lirava: return from app.Run: " + std::to_string(c.exit_code) + "\n"),
                  std::string::npos)
            << output;
    }
}

}  // namespace

namespace {

TEST(CommandLineRunTest, ResetRewritesTheDefaultSettingsAndEnds) {
    TempDir home;
    // The seeded values differ from the defaults expected below (Shuffle 0 against 1, an extra
    // MusicPath3), so a file left as it was, or only merged with the defaults, fails.
    home.write_file(
        "settings/org.lirava.player",
        "# cascade settings 1\ni\tVersion\t773\ns\tMusicPath3\t/music/old\ni\tShuffle\t0\n");
    LiravaProcess lirava({"-z", "-b"}, {"CASCADE_HOME=" + home.path()});
    EXPECT_EQ(lirava.WaitForExit(), 0);
    std::string output = lirava.Output();
    EXPECT_NE(output.find("Settings reset to default.\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Control channel listening"), std::string::npos) << output;

    std::string settings = read_file(home / "settings/org.lirava.player");
    EXPECT_EQ(settings.find("/music/old"), std::string::npos) << settings;
    EXPECT_NE(settings.find("i\tShuffle\t1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("s\tMusicPath0\t/mnt/smb/\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("s\tFileFormats\t%a/%A/%T-%t\n"), std::string::npos) << settings;
}

}  // namespace
