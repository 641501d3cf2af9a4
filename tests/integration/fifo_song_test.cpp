// A FIFO where a song is expected, named on the command line: the tag
// readers (the built-in ones and id3lib) refuse it instead of waiting for a
// writer, the scan ends, and the program stops on SIGTERM.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// How long loading one file or stopping may take.
constexpr int DEADLINE_MS = 5000;

TEST(FifoSongTest, AFifoIsPassedOverAndTheProgramStops) {
    struct {
        const char* name;
        const char* file;
        std::vector<std::string> options;
    } cases[] = {
        {"built-in ID3 reader", "song.mp3", {}},
        {"id3lib", "song.mp3", {"-a"}},
        {"tag processor", "song.ogg", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string fifo = dir / c.file;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> args{"-b", "-i", "-d", "2", "-f", fifo};
        args.insert(args.end(), c.options.begin(), c.options.end());
        LiravaProcess lirava(args);
        EXPECT_TRUE(lirava.WaitForLine("Loading file " + dir.path(), DEADLINE_MS))
            << lirava.Output();
        lirava.Signal(SIGTERM);  // it may have ended by itself, the queue played
        EXPECT_EQ(lirava.WaitForExit(DEADLINE_MS), 0) << lirava.Output();
    }
}

}  // namespace
