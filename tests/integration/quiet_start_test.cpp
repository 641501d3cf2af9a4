// The real program's first start, with no song database yet: at the default
// debug level it prints only the lines printed at every level, and no error
// for the database that is not there yet; at level 10 the rest shows.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The lines a start, a scan and a stop print at every debug level.
const char* const EVERY_LEVEL_LINES[] = {
    R"(^\S.* starting up\.\.\.$)",
    R"(^[A-Za-z ]+: VmRSS:.*VmData:.*$)",  // memory reports
    R"(^Getting saved settings\.$)",
    R"(^Reading settings from \S+$)",
    R"(^Checking version number of settings 0x[0-9a-f]+$)",
    R"(^(Old|No) version number, write some defaults$)",
    R"(^Flushing default settings\.\.\.$)",
    R"(^get_types: processing \S+ = \S+$)",
    R"(^Adding codec \S+ \(\.\S+\) to table$)",
    R"(^Process command line arguments$)",
    R"(^Setting up image path$)",
    R"(^Starting system scan for Music files\.\.\.$)",
    R"(^Starting player thread$)",
    // The tests ask for any free port, which is then always announced.
    R"(^Control channel listening on port \d+$)",
    R"(^Locating ID3v1 tag for .*\.\.\.$)",
    R"(^hash reports \d+ items in it$)",
    R"(^LiravaApp::OnExit  - Shuting down\.\.\.$)",
    R"(^   waiting for (scanner|player) to stop\.$)",
    R"(^LiravaApp: Terminating\.\.\.$)",
    R"(^Lirava: return from app\.Run: 0$)",
};

bool printed_at_every_level(const std::string& line) {
    for (const char* pattern : EVERY_LEVEL_LINES) {
        if (std::regex_search(line, std::regex(pattern))) return true;
    }
    return false;
}

// Runs lirava -b on a fresh home and a small library until its database is
// written, stops it, and returns everything it printed.
std::string first_start(const std::vector<std::string>& extra_args) {
    TempDir tree;
    std::filesystem::create_directories(tree / "music/Artist/Album");
    tree.write_file("music/Artist/Album/01 - First.mp3", std::string(4096, '\0'));
    tree.write_file("music/Artist/Album/02 - Second.mp3", std::string(4096, '\0'));
    std::vector<std::string> args{"-b", "-s", tree / "music"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    // Nothing raised. A sanitizer's list of the suppressions it used is not the program's.
    const char* sanitizer = getenv("LSAN_OPTIONS");
    std::string leaks = std::string("LSAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                        (sanitizer && *sanitizer ? ":" : "") + "print_suppressions=0";
    LiravaProcess lirava(args, {"LIRAVA_DEBUG=", leaks});
    EXPECT_TRUE(lirava.WaitForLine("^hash reports")) << lirava.Output();
    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(), 0) << lirava.Output();
    return lirava.Output();
}

TEST(QuietStartTest, AFirstStartPrintsOnlyTheEveryLevelLines) {
    std::string output = first_start({});
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(printed_at_every_level(line)) << "unexpected line: " << line;
    }
    EXPECT_EQ(output.find("does it exist?"), std::string::npos) << output;
    EXPECT_EQ(output.find("Lirava: No such file or directory"), std::string::npos) << output;
}

TEST(QuietStartTest, AtLevelTenTheDetailShows) {
    std::string output = first_start({"-d", "10"});
    for (const char* detail : {"\nNo song database at ", "\nControl channel listening on port ",
                               "\nStarting scan of ", "\nAdding "}) {
        EXPECT_NE(output.find(detail), std::string::npos) << detail << " in\n" << output;
    }
    EXPECT_EQ(output.find("does it exist?"), std::string::npos) << output;
}

}  // namespace
