// The command line applied to an application object that never runs: each
// option's effect on the members, its messages, and where start-up ends.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/lirava.h"

namespace {

// A table of cases drives one test: a row holds the words typed, the expected return value, the
// text expected on standard output and a check of the members. For each row the test builds a new
// application object, gives it a known state and one saved path, applies the words while output is
// captured, then compares. The debug level is static and outlives the object, so the test sets it
// again before each row and once after the last.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;  // after the program name "lirava"
    bool carries_on;                // apply_command_line's result
    // Each text must appear exactly once, in any order, and other output beside it is tolerated.
    // An empty list is stricter: nothing at all may be printed.
    std::vector<std::string> printed;
    // May be null when a row has no members to check. An ASSERT that fails inside it leaves just
    // this function, so the remaining rows still run.
    std::function<void(LiravaApp&)> check;
};

const char USAGE_LINE[] =
    "Usage: lirava [-r] [-n] [-b] [-a] [-p] [-i] [-x] [-k] [-z] [-d <level>] "
    "[-s <directory to scan>] [-f <filename>]\n";

// Gives 22 words, "-s" before each of "/music/1" to "/music/11": one directory more than the limit
// of 10.
std::vector<std::string> ElevenDirectories() {
    std::vector<std::string> args;
    for (int i = 1; i <= 11; ++i) {
        args.push_back("-s");
        args.push_back("/music/" + std::to_string(i));
    }
    return args;
}

const CommandLineCase CASES[] = {
    {"flags",
     {"-b", "-n", "-i", "-k", "-x", "-a", "-r"},
     true,
     {},
     [](LiravaApp& app) {
         EXPECT_EQ(app.d_background, 1);
         EXPECT_EQ(app.d_skip_scan, 1);
         EXPECT_EQ(app.d_ignore_database, 1);
         EXPECT_EQ(app.d_play_queue_only, 1);
         EXPECT_EQ(app.d_exit_when_done, 1);
         EXPECT_EQ(app.d_use_id3lib, 1);
         EXPECT_EQ(app.d_shuffle, 1);
         // None of these flags starts playback, so the state set before the call must survive.
         EXPECT_TRUE(app.is_state(STATE_STOP));
     }},
    {"the rest of an option word is ignored",
     {"-bogus", "-pause"},
     true,
     {},
     [](LiravaApp& app) {
         // Just the letter after the dash counts: "-bogus" acts as -b and "-pause" as -p.
         EXPECT_EQ(app.d_background, 1);
         EXPECT_TRUE(app.is_state(STATE_PLAY));
     }},
    {"-d takes a decimal level",
     {"-d", "7"},
     true,
     {},
     [](LiravaApp&) { EXPECT_EQ(LiravaDebug::debug_flag, 7u); }},
    {"-f plays files at once without the database",
     {"-f", "/music/a.mp3"},
     true,
     {},
     [](LiravaApp& app) {
         EXPECT_EQ(app.d_files_mode, 1);
         EXPECT_TRUE(app.is_state(STATE_PLAY));
         EXPECT_EQ(app.d_repeat, 0);
         EXPECT_EQ(app.d_ignore_database, 1);
         EXPECT_EQ(app.d_skip_scan, 0);
         ASSERT_EQ(app.d_num_scan_paths, 1);
         EXPECT_STREQ(app.d_scan_paths[0], "/music/a.mp3");
     }},
    {"-s replaces the saved paths",
     {"-s", "/one", "-s", "/two"},
     true,
     {},
     [](LiravaApp& app) {
         // The test starts with "/saved" in the list, so a count of 2 rather than 3 shows that the
         // first -s dropped it and the second added to the list.
         ASSERT_EQ(app.d_num_scan_paths, 2);
         EXPECT_STREQ(app.d_scan_paths[0], "/one");
         EXPECT_STREQ(app.d_scan_paths[1], "/two");
     }},
    {"an eleventh directory is refused",
     ElevenDirectories(),
     true,
     {"Can't add /music/11, only 10 directory paths supported at this time\n"},
     [](LiravaApp& app) {
         // The refused directory neither ends start-up nor displaces the tenth, at index 9.
         ASSERT_EQ(app.d_num_scan_paths, 10);
         EXPECT_STREQ(app.d_scan_paths[9], "/music/10");
     }},
    {"an unknown option is reported and skipped",
     {"-q", "-b"},
     true,
     {"lirava: unknown option -q\n"},
     [](LiravaApp& app) { EXPECT_EQ(app.d_background, 1); }},
    {"-h prints the usage text; later options have no effect",
     {"-h", "-b"},
     false,
     {USAGE_LINE},
     [](LiravaApp& app) { EXPECT_EQ(app.d_background, 0); }},
    {"a word without a dash prints the usage text",
     {"-b", "music", "-p"},
     false,
     {USAGE_LINE},
     [](LiravaApp& app) { EXPECT_FALSE(app.is_state(STATE_PLAY)); }},
    {"-d without its value",
     {"-b", "-d"},
     false,
     {"lirava: option -d needs a value\n", USAGE_LINE},
     nullptr},
    {"-s without its value",
     {"-s"},
     false,
     {"lirava: option -s needs a value\n", USAGE_LINE},
     [](LiravaApp& app) { EXPECT_EQ(app.d_num_scan_paths, 1); }},
    {"-f without its value",
     {"-f"},
     false,
     {"lirava: option -f needs a value\n", USAGE_LINE},
     [](LiravaApp& app) { EXPECT_EQ(app.d_files_mode, 0); }},
    {"-d with a word",
     {"-d", "abc"},
     false,
     {"lirava: debug level must be a number (0 - 10), not \"abc\"\n", USAGE_LINE},
     [](LiravaApp&) { EXPECT_EQ(LiravaDebug::debug_flag, 1u); }},
};

TEST(CommandLineTest, OptionsTakeEffectInOrder) {
    for (const CommandLineCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // Without this, the 7 left by the "-d 7" row would reach later rows, and "-d abc" expects
        // to find 1 untouched.
        LiravaDebug::debug_flag = 1;
        LiravaApp app;
        app.set_state(STATE_STOP);
        app.set_scan_path("/saved");
        std::vector<std::string> words{"lirava"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `words`, which must therefore not grow or change
        // from here until the call returns.
        for (std::string& word : words) argv.push_back(word.data());
        // Ends the array as main's argv ends; the count passed leaves it out, so "-d 7" gives a
        // count of 3 and four entries.
        argv.push_back(nullptr);

        // Capture spans the call alone, so output from building the object is not counted and
        // failure messages are not swallowed.
        testing::internal::CaptureStdout();
        bool carries_on = app.apply_command_line(static_cast<int>(words.size()), argv.data());
        std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(carries_on, c.carries_on);
        for (const std::string& text : c.printed) {
            size_t first = printed.find(text);
            EXPECT_NE(first, std::string::npos) << "missing: " << text << "in:\n" << printed;
            if (first != std::string::npos) {
                EXPECT_EQ(printed.find(text, first + 1), std::string::npos) << "twice: " << text;
            }
        }
        if (c.printed.empty()) {
            EXPECT_EQ(printed, "");
        }
        if (c.check) c.check(app);
    }
    LiravaDebug::debug_flag = 1;
}

}  // namespace
