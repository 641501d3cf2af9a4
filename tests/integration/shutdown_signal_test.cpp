// SIGTERM and SIGINT end the headless program in order: OnAppExit runs, it
// prints its last words, and the exit code is 0.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "tests/support/lirava_process.h"

namespace {

// How long shutdown may take once the signal is sent.
constexpr int SHUTDOWN_LIMIT_MS = 2000;

TEST(ShutdownSignalTest, TerminationSignalsEndTheProgramCleanly) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        LiravaProcess lirava({"-b", "-n", "-i"});
        ASSERT_NE(lirava.WaitForControlPort(), 0);
        ASSERT_TRUE(lirava.Signal(signal_number));
        EXPECT_EQ(lirava.WaitForExit(SHUTDOWN_LIMIT_MS), 0);
        std::string output = lirava.Output();
        EXPECT_NE(output.find("LiravaApp::OnExit  - Shuting down...\n"), std::string::npos)
            << output;
        EXPECT_NE(output.find("LiravaApp: Terminating...\n"), std::string::npos) << output;
        EXPECT_NE(output.find("Lirava: return from app.Run: 0\n"), std::string::npos) << output;
    }
}

}  // namespace
