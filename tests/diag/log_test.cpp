// The log: which lines print at which level, the developer's per-domain
// levels, where lines go, and lines kept whole across threads.

#include "diag/log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "diag/log_levels.h"

namespace {

// The global level and the domains' own levels belong to the whole process, so they are put back
// after each test to keep one test's levels out of the next.
class LogTest : public testing::Test {
  protected:
    void TearDown() override {
        LiravaDebug::debug_flag = d_saved_level;
        clear_domain_levels();
    }

  private:
    // Read when the fixture is built, which is before the test body can change the level.
    unsigned long d_saved_level = LiravaDebug::debug_flag;
};

// Logs one line at `level` in `domain` and returns what reached standard output.
std::string logged_at(LogDomain& domain, unsigned long level) {
    testing::internal::CaptureStdout();
    LIRAVA_LOG(domain, level, "line at %lu\n", level);
    return testing::internal::GetCapturedStdout();
}

TEST_F(LogTest, ALineShowsWhenItsDomainsLevelReachesIt) {
    struct Case {
        unsigned long global;
        long own;  // FOLLOWS_GLOBAL_LEVEL or the domain's own level
        unsigned long line;
        bool shown;
    };
    // An own level replaces the global one in both directions: with global 10 and own 0, a line at
    // 2 is hidden although the global level would let it through. LOG_ALWAYS lines show even at
    // level 0.
    const Case cases[] = {
        {1, LogDomain::FOLLOWS_GLOBAL_LEVEL, LOG_ALWAYS, true},
        {0, LogDomain::FOLLOWS_GLOBAL_LEVEL, LOG_ALWAYS, true},
        {1, LogDomain::FOLLOWS_GLOBAL_LEVEL, 2, false},
        {2, LogDomain::FOLLOWS_GLOBAL_LEVEL, 2, true},
        {10, LogDomain::FOLLOWS_GLOBAL_LEVEL, 10, true},
        {9, LogDomain::FOLLOWS_GLOBAL_LEVEL, 10, false},
        {1, 10, 10, true},  // raised over the global level
        {10, 0, 2, false},  // lowered under it
        {10, 0, LOG_ALWAYS, true},
    };
    LogDomain domain("test");
    for (const Case& c : cases) {
        LiravaDebug::debug_flag = c.global;
        domain.set_own_level(c.own);
        std::string expected = c.shown ? "line at " + std::to_string(c.line) + "\n" : "";
        EXPECT_EQ(logged_at(domain, c.line), expected)
            << "global " << c.global << ", own " << c.own << ", line " << c.line;
    }
}

TEST_F(LogTest, AHiddenLineIsNotFormatted) {
    LiravaDebug::debug_flag = 1;
    int formatted = 0;
    testing::internal::CaptureStdout();
    // The level is tested before the arguments are evaluated, so the increment does not run. For
    // the same reason a log argument must not have side effects the program needs.
    LIRAVA_LOG(player_domain, 5, "%d\n", ++formatted);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(formatted, 0);
}

// A level is a plain number from 0 to 10: a leading zero, a sign, a space or a value too large is
// refused. Refused entries are returned in their order and do not stop the others, so
// "player=11,scan=2" still sets scan. Empty entries between commas are skipped without being
// reported.
TEST_F(LogTest, DomainLevelsFromTheEnvironmentsForm) {
    struct Case {
        const char* spec;
        long player;
        long scan;
        std::vector<std::string> ignored;
    };
    const long global = LogDomain::FOLLOWS_GLOBAL_LEVEL;
    const Case cases[] = {
        {"player=10,scan=4", 10, 4, {}},
        {"scan=0", global, 0, {}},
        {",,player=3,", 3, global, {}},
        {"player=11,scan=2", global, 2, {"player=11"}},
        {"nosuch=3,player", global, global, {"nosuch=3", "player"}},
        {"player=x,scan=-1,=3", global, global, {"player=x", "scan=-1", "=3"}},
        {"player=010,scan=99999999999999999999",
         global,
         global,
         {"player=010", "scan=99999999999999999999"}},
        {"player=,scan= 4", global, global, {"player=", "scan= 4"}},
        {"", global, global, {}},
    };
    for (const Case& c : cases) {
        // Levels stay set from one call to the next, so without this a row that expects the global
        // level could see the previous row's number.
        clear_domain_levels();
        EXPECT_EQ(set_domain_levels(c.spec), c.ignored) << c.spec;
        EXPECT_EQ(player_domain.own_level(), c.player) << c.spec;
        EXPECT_EQ(scan_domain.own_level(), c.scan) << c.spec;
    }
}

TEST_F(LogTest, LinesGoToTheirDomainsStream) {
    LiravaDebug::debug_flag = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LIRAVA_LOG(tags_domain, LOG_ALWAYS, "to %s\n", "standard output");
    LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "to %s\n", "standard error");
    errno = ENOENT;
    LIRAVA_LOG_SYSTEM_ERROR(database_domain, LOG_ALWAYS, "Lirava");
    // Saved at once, because ending the captures below may itself change errno. The log call must
    // leave errno as it found it.
    int kept = errno;
    std::string error = testing::internal::GetCapturedStderr();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "to standard output\n");
    EXPECT_EQ(error, "to standard error\nLirava: No such file or directory\n");
    EXPECT_EQ(kept, ENOENT);
}

TEST_F(LogTest, ThreadsNeverInterleaveWithinALine) {
    // Longer than the writer's stack buffer, so the long path is covered too.
    constexpr size_t LINE_LENGTH = 3000;
    constexpr int LINES = 200;
    LiravaDebug::debug_flag = 1;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (char mark : {'a', 'b', 'c', 'd'}) {
        // The letter is captured by value, since the loop variable changes while the threads are
        // running.
        threads.emplace_back([mark] {
            std::string text(LINE_LENGTH, mark);
            for (int i = 0; i < LINES; ++i)
                LIRAVA_LOG(app_domain, LOG_ALWAYS, "%s\n", text.c_str());
        });
    }
    // The threads have to finish before the capture ends, or their last lines would be missing
    // from the text.
    for (std::thread& thread : threads) thread.join();
    std::string output = testing::internal::GetCapturedStdout();
    // Four threads write 200 lines of 3001 characters, newline included, so 2400800 characters are
    // expected; a lost line shows up here.
    ASSERT_EQ(output.size(), 4 * LINES * (LINE_LENGTH + 1));
    for (size_t at = 0; at < output.size(); at += LINE_LENGTH + 1) {
        std::string line = output.substr(at, LINE_LENGTH + 1);
        // All lines have the same length, so they start at multiples of 3001. Repeating the first
        // letter over the whole line exposes a piece of another thread's text, while the order of
        // the lines is left open.
        ASSERT_EQ(line, std::string(LINE_LENGTH, line[0]) + "\n") << "line at offset " << at;
    }
}

}  // namespace
