// The about window in the real program, drawn off screen and driven through
// "cascade key": opened from the main window with the info key while a scan
// is held (the scanner waits for a playlist that a local server keeps
// unfinished), its scan line once the scan is over, and closed by any key, the arrows too.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/integration/golden.h"
#include "tests/integration/screen_fixture.h"
#include "tests/support/ecp_client.h"
#include "tests/support/http_test_server.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The about window's panel, and its scan line.
constexpr CascadeRect ABOUT_PANEL{100, 100, 876, 432};
constexpr CascadeRect SCAN_LINE{110, 295, 660, 45};
// The main window's status bar, whose state and time the player sets.
constexpr CascadeRect STATUS_BAR{0, 672, 1280, 48};

using AboutScreenTest = ScreenFixture;

TEST_F(AboutScreenTest, GoldenDuringAHeldScanThenIndexedAndClosedByAnyKey) {
    auto server = std::make_unique<HttpTestServer>();
    HttpAnswer held{"HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls\r\n\r\n", "[playlist]\r\n"};
    held.stall = true;
    server->Serve("/held.pls", held);
    // The scanner loads the files of -f: it fetches the playlist, whose answer
    // stays open, so the scan goes on until the server stops.
    LiravaProcess lirava({"-f", server->Url("/held.pls")});
    ASSERT_TRUE(client.Connect(lirava.WaitForControlPort())) << lirava.Output();
    for (int i = 0; i < 200 && server->Requests("/held.pls") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(server->Requests("/held.pls"), 1u) << lirava.Output();

    std::string before = Shot("before");
    Key("KEY_INFO");
    std::string scanning = Shot("scanning");
    EXPECT_EQ(CompareWithGolden(scanning, "about-scanning", {STATUS_BAR}), "");
    Key("KEY_EAST");
    EXPECT_TRUE(SameArea(before, Shot("arrow"), ABOUT_PANEL)) << "an arrow closes it too";
    Key("KEY_INFO");

    server.reset();
    ASSERT_TRUE(lirava.WaitForLine("^After loading all songs")) << lirava.Output();
    std::string indexed = Shot("indexed");
    EXPECT_TRUE(SameArea(scanning, indexed, {100, 100, 876, 190}));
    EXPECT_FALSE(SameArea(scanning, indexed, SCAN_LINE)) << "the line says Indexed now";

    Key("KEY_SELECT");
    EXPECT_TRUE(SameArea(before, Shot("closed"), ABOUT_PANEL)) << "the main window again";
    Key("KEY_INFO");
    EXPECT_TRUE(SameArea(indexed, Shot("again"), ABOUT_PANEL)) << "and it opens again";
    Key("KEY_EXIT");
    EXPECT_TRUE(SameArea(before, Shot("closed-by-exit"), ABOUT_PANEL));
    EXPECT_EQ(Command("liravaApp count"), "0\n") << "the exit key closed only the window";
}

}  // namespace
