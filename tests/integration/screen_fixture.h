#pragma once
// The base of the tests that drive the real program's screen (drawn off
// screen) over the control channel: starting it, commands, remote keys and
// screenshots into the test's directory.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/golden.h"
#include "tests/support/ecp_client.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

class ScreenFixture : public testing::Test {
  protected:
    // Starts the program with `args` (and `env`, see LiravaProcess) and
    // connects to it; first waits for the start's scan to end unless
    // `wait_for_scan` is false.
    void Start(const std::vector<std::string>& args, bool wait_for_scan = true,
               const std::vector<std::string>& env = {}) {
        lirava = std::make_unique<LiravaProcess>(args, env);
        if (wait_for_scan) {
            ASSERT_TRUE(lirava->WaitForLine("^After loading all songs")) << lirava->Output();
        }
        ASSERT_TRUE(client.Connect(lirava->WaitForControlPort()));
    }
    // The reply to `line`, "(no reply)" when none came.
    std::string Command(const std::string& line) {
        return client.Command(line).value_or("(no reply)");
    }
    // A screenshot saved in the test's directory as `name`.png; its path.
    std::string Shot(const std::string& name) {
        std::string path = dir / (name + ".png");
        EXPECT_EQ(Command("cascade screenshot " + path), "OK\n");
        return path;
    }
    // Photographs the screen until it matches `golden` with `masks` left out
    // (what the player loads after a song starts comes later), for at most
    // 10 s; the last comparison's failure, "" on a match. A golden being
    // remade (LIRAVA_UPDATE_GOLDEN) is taken after giving the picture time.
    std::string ShotMatching(const std::string& name, const std::string& golden,
                             const std::vector<CascadeRect>& masks = {}) {
        if (getenv("LIRAVA_UPDATE_GOLDEN")) std::this_thread::sleep_for(std::chrono::seconds(2));
        std::string failure;
        for (int attempt = 0; attempt < 100; ++attempt) {
            failure = CompareWithGolden(Shot(name), golden, masks);
            if (failure.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return failure;
    }
    // Presses the remote keys `names` (KEY_SELECT, ...) in turn.
    void Keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            EXPECT_EQ(Command("cascade key " + name), "OK\n") << name;
        }
    }
    void Key(const std::string& name) { Keys({name}); }
    // Asks `command` until its reply satisfies `done`, for at most 30 s; the
    // last reply (a test failure when it never did).
    template <typename Done>
    std::string WaitForReply(const std::string& command, Done done) {
        std::string reply;
        for (int i = 0; i < 300; ++i) {
            reply = Command(command);
            if (done(reply)) return reply;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << command << " kept answering " << reply;
        return reply;
    }

    TempDir dir;
    std::unique_ptr<LiravaProcess> lirava;
    EcpClient client;
};
