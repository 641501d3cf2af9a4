// Internet radio through a PLS playlist: the real program, told over the
// control channel to append a playlist address, fetches it from a local HTTP
// server and plays the stream it names.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/ecp_client.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/http_test_server.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PlaylistStreamTest, AppendedPlsAddressPlaysItsStream) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    ASSERT_TRUE(make_tone(dir / "live.mp3", 30));
    HttpTestServer server;
    server.Serve("/live", {"HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n",
                           read_file(dir / "live.mp3")});
    server.Serve("/radio.pls", {"HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls\r\n\r\n",
                                "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + server.Url("/live") +
                                    "\r\nTitle1=Test Radio\r\nLength1=-1\r\nVersion=2\r\n"});
    std::filesystem::create_directories(dir / "music");

    LiravaProcess lirava({"-b", "-i", "-d", "3", "-s", dir / "music"});
    ASSERT_TRUE(lirava.WaitForLine("^After loading all songs")) << lirava.Output();
    uint16_t port = lirava.WaitForControlPort();
    ASSERT_NE(port, 0);

    ChildProcess liravactl;
    ASSERT_TRUE(liravactl.Start({LIRAVACTL_BINARY, "append", server.Url("/radio.pls")},
                                EnvironmentForPort(port)));
    EXPECT_EQ(liravactl.WaitForExit(), 0);
    EXPECT_EQ(liravactl.Output(), "file appended\n");
    EXPECT_EQ(server.Requests("/radio.pls"), 1u);

    EcpClient client;
    ASSERT_TRUE(client.Connect(port));
    EXPECT_EQ(client.Command("liravaApp play"), "OK\n");
    ASSERT_TRUE(lirava.WaitForLine("^Audio playback started for stream 1$")) << lirava.Output();
    EXPECT_EQ(client.Command("liravaApp CurrentTitle"), "Test Radio\n");
    EXPECT_EQ(client.Command("liravaApp CurrentFile"), server.Url("/live") + "\n");
    EXPECT_EQ(server.Requests("/live"), 1u);

    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(10000), 0) << lirava.Output();
}

// A PLS address whose server accepts and never answers: the program fetches
// it away from the framework thread, so the screen and every other client
// are answered meanwhile; the appending client gets its reply once the fetch
// gives up.
TEST(PlaylistStreamTest, AStalledPlsServerHoldsUpOnlyItsOwnClient) {
    TempDir dir;
    HttpTestServer server;
    HttpAnswer silent;
    silent.silent = true;
    server.Serve("/stalled.pls", silent);
    std::filesystem::create_directories(dir / "music");
    // With its (off-screen) window, so that keys and screenshots are served.
    LiravaProcess lirava({"-i", "-d", "3", "-s", dir / "music"});
    ASSERT_TRUE(lirava.WaitForLine("^After loading all songs")) << lirava.Output();
    uint16_t port = lirava.WaitForControlPort();
    ASSERT_NE(port, 0);

    EcpClient appending;
    ASSERT_TRUE(appending.Connect(port));
    ASSERT_TRUE(appending.SendLine("liravaApp append " + server.Url("/stalled.pls")));
    for (int i = 0; i < 100 && server.Requests("/stalled.pls") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(server.Requests("/stalled.pls"), 1u);

    EcpClient other;
    ASSERT_TRUE(other.Connect(port));
    // Each is answered long before the fetch gives up (seconds); the bound is
    // loose for slow sanitizer builds.
    for (const std::string& line :
         {std::string("liravaApp info"), std::string("cascade key KEY_SOUTH"),
          "cascade screenshot " + dir / "s.png"}) {
        SCOPED_TRACE(line);
        auto begin = std::chrono::steady_clock::now();
        std::optional<std::string> reply = other.Command(line);
        auto took = std::chrono::steady_clock::now() - begin;
        ASSERT_TRUE(reply.has_value());
        EXPECT_NE(reply->rfind("error", 0), 0u) << *reply;
        EXPECT_LT(took, std::chrono::seconds(2));
    }
    EXPECT_FALSE(appending.ReadReply(100).has_value()) << "the fetch is still waiting";
    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(20000), 0) << lirava.Output();
}

}  // namespace
