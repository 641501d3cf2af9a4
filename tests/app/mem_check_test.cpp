/*
 * Captures what mem_check prints and compares it with the label followed by the VmRSS and VmData
 * lines of a status file, joined on one line. The first test reads the live /proc file, the others
 * a written file and a path that does not exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "diag/debug.h"
#include "tests/support/temp_dir.h"

namespace {

std::string mem_check_output(const char* label, const char* path) {
    testing::internal::CaptureStdout();
    mem_check(label, path);
    return testing::internal::GetCapturedStdout();
}

TEST(MemCheckTest, PrintsResidentAndDataSizeOnOneLine) {
    std::string out = mem_check_output("Startup: ", "/proc/self/status");
    if (out.empty()) GTEST_SKIP() << "no /proc on this machine";
    EXPECT_EQ(out.rfind("Startup: VmRSS:", 0), 0u) << out;
    EXPECT_NE(out.find("  VmData:"), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
}

TEST(MemCheckTest, ReadsTheLinesItNeedsFromAStatusFile) {
    TempDir dir;
    std::string status = dir.write_file("status",
                                        "Name:\tlirava\nVmPeak:\t 9 kB\nVmRSS:\t   1234 kB\n"
                                        "VmData:\t   5678 kB\nVmStk:\t 1 kB\n");
    EXPECT_EQ(mem_check_output("Label: ", status.c_str()),
              "Label: VmRSS:\t   1234 kB  VmData:\t   5678 kB\n");
    // A missing VmRSS line leaves the label and the separator in place: the label's one space plus
    // the separator's two make the three spaces expected.
    std::string no_rss = dir.write_file("no_rss", "VmData:\t 8 kB\n");
    EXPECT_EQ(mem_check_output("L: ", no_rss.c_str()), "L:   VmData:\t 8 kB\n");
}

TEST(MemCheckTest, PrintsNothingWithoutTheStatusFile) {
    EXPECT_EQ(mem_check_output("Startup: ", "/nonexistent/proc/self/status"), "");
}

}  // namespace
