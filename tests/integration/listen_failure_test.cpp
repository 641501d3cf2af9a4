// A control channel that cannot listen: in the background, where it is the
// only way in, the program ends at start-up with a message and a non-zero
// code; with its screen it runs on and says so.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/support/lirava_process.h"

namespace {

// How long the program may take to give up at start-up or to stop.
constexpr int PROMPT_EXIT_MS = 5000;

// A loopback port held by a listening socket of the test's own.
class HeldPort {
  public:
    HeldPort() {
        d_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (d_fd < 0 || bind(d_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(d_fd, 1) != 0 ||
            getsockname(d_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot hold a loopback port";
            return;
        }
        d_port = ntohs(address.sin_port);
    }
    ~HeldPort() {
        if (d_fd >= 0) close(d_fd);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    uint16_t port() const { return d_port; }

  private:
    int d_fd = -1;
    uint16_t d_port = 0;
};

TEST(ListenFailureTest, InTheBackgroundTheProgramEndsAtOnceWithAnError) {
    HeldPort held;
    ASSERT_NE(held.port(), 0);
    const std::string port = std::to_string(held.port());
    LiravaProcess lirava({"-b", "-n", "-i"}, {"CASCADE_ECP_PORT=" + port});
    std::optional<int> code = lirava.WaitForExit(PROMPT_EXIT_MS);
    ASSERT_TRUE(code) << "still running without a control channel";
    EXPECT_EQ(*code, 1);
    std::string output = lirava.Output();
    EXPECT_NE(output.find("Control channel: cannot listen on 127.0.0.1:" + port +
                          ": Address already in use\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("lirava: exiting: the control channel is its only way in and cannot "
                          "listen\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Lirava: return from app.Run: 1\n"), std::string::npos) << output;
}

TEST(ListenFailureTest, WithItsScreenTheProgramRunsOnAndSaysSo) {
    HeldPort held;
    ASSERT_NE(held.port(), 0);
    LiravaProcess lirava({"-n", "-i"}, {"CASCADE_ECP_PORT=" + std::to_string(held.port())});
    EXPECT_TRUE(
        lirava.WaitForLine("^Running on without the control channel: it takes no remote commands$"))
        << lirava.Output();
    ASSERT_TRUE(lirava.Signal(SIGTERM));
    EXPECT_EQ(lirava.WaitForExit(PROMPT_EXIT_MS), 0) << lirava.Output();
}

}  // namespace
