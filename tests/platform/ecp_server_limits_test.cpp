// The control channel's limits: line length, NUL bytes, half-closed and idle
// clients, the number of clients (newcomers taking the places of silent
// clients, the rest turned away at once), clients that do not read, and
// addresses that cannot be used.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/control/ecp_client_connection.h"
#include "platform/control/ecp_server.h"
#include "tests/platform/ecp_test_server.h"
#include "tests/support/ecp_client.h"
#include "tests/support/temp_dir.h"

namespace {

std::string AllBytesButNewlineAndNul() {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\n') bytes += static_cast<char>(b);
    }
    return bytes;
}

struct LineCase {
    const char* name;
    std::string sent;
    bool half_close;                   // the client ends its side after sending
    std::vector<std::string> replies;  // what comes back, in order
    bool closed_after;                 // the server closes after those replies
};

// How long an answer due at once may take (a slow, sanitized build included).
constexpr int PROMPTLY_MS = 1500;

const std::string LONGEST(8192, 'x');
const std::string TOO_LONG_REPLY = "error: line too long (limit 8192 bytes)\n";

const LineCase LINE_CASES[] = {
    {"a carriage return before the newline is dropped",
     "hello\r\n",
     false,
     {"echo: hello\n"},
     false},
    {"an empty line reaches the handler", "\n", false, {"echo: \n"}, false},
    {"a line of the maximum length is taken",
     LONGEST + "\n",
     false,
     {"echo: " + LONGEST + "\n"},
     false},
    {"the maximum with CR LF is taken",
     LONGEST + "\r\n",
     false,
     {"echo: " + LONGEST + "\n"},
     false},
    {"one byte more is refused and the connection closed",
     LONGEST + "y\nnext\n",
     false,
     {TOO_LONG_REPLY},
     true},
    {"an endless line is refused without waiting for its end",
     std::string(100000, 'z'),
     false,
     {TOO_LONG_REPLY},
     true},
    {"a NUL byte is refused, the connection kept",
     std::string("a\0b\nnext\n", 9),
     false,
     {"error: line contains a NUL byte\n", "echo: next\n"},
     false},
    {"other bytes pass untouched",
     AllBytesButNewlineAndNul() + "\n",
     false,
     {"echo: " + AllBytesButNewlineAndNul() + "\n"},
     false},
    {"a last line without newline is answered after EOF",
     "first\nlast",
     true,
     {"echo: first\n", "echo: last\n"},
     true},
    {"EOF right after a full line", "only\n", true, {"echo: only\n"}, true},
    {"an over-long last line before EOF", LONGEST + "yz", true, {TOO_LONG_REPLY}, true},
};

TEST(EcpServerLimits, LinesAreTakenOrRefusedByTheirContent) {
    auto server = StartServer(EchoHandler());
    ASSERT_TRUE(server);
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.name);
        EcpClient client;
        ASSERT_TRUE(client.Connect(server->GetPort()));
        ASSERT_TRUE(client.Send(c.sent));
        if (c.half_close) client.ShutdownWrite();
        for (const std::string& reply : c.replies) EXPECT_EQ(client.ReadReply(), reply);
        if (c.closed_after) {
            EXPECT_EQ(client.ReadUntilClosed(), "");
        } else {
            EXPECT_EQ(client.Command("ping"), "echo: ping\n");
        }
    }
}

TEST(EcpServerLimits, AnIdleClientIsClosedWhileAPendingOneIsKept) {
    ReplyWorker worker;
    worker.Hold();
    EcpConfig config = LoopbackConfig();
    config.idle_timeout_ms = 300;
    auto server = StartServer(worker.Handler(), config);
    ASSERT_TRUE(server);
    EcpClient pending;
    ASSERT_TRUE(pending.Connect(server->GetPort()));
    ASSERT_TRUE(pending.SendLine("slow command"));
    ASSERT_TRUE(worker.WaitForCommands(1));
    EcpClient idle;
    ASSERT_TRUE(idle.Connect(server->GetPort()));
    ASSERT_TRUE(idle.Send("half a line"));

    EXPECT_EQ(idle.ReadUntilClosed(), "error: idle timeout (limit 300 ms)\n.\n");
    worker.Release();
    EXPECT_EQ(pending.ReadReply(), "later: slow command\n");
    EXPECT_EQ(pending.Command("next"), "later: next\n");
}

TEST(EcpServerLimits, ClientsBeyondTheLimitAreTurnedAwayAndFreedPlacesReused) {
    // Both places await a reply, so neither can be given up: the newcomer is
    // turned away at once, not after the eviction delay.
    ReplyWorker worker;
    worker.Hold();
    EcpConfig config = LoopbackConfig();
    config.max_clients = 2;
    config.evict_after_ms = 60000;
    auto server = StartServer(worker.Handler(), config);
    ASSERT_TRUE(server);
    EcpClient first;
    EcpClient second;
    ASSERT_TRUE(first.Connect(server->GetPort()));
    ASSERT_TRUE(second.Connect(server->GetPort()));
    ASSERT_TRUE(first.SendLine("one"));
    ASSERT_TRUE(second.SendLine("two"));
    ASSERT_TRUE(worker.WaitForCommands(2));

    EcpClient extra;
    ASSERT_TRUE(extra.Connect(server->GetPort()));
    ASSERT_TRUE(extra.SendLine("refused"));  // sent before the refusal arrives
    EXPECT_EQ(extra.ReadUntilClosed(PROMPTLY_MS), "error: too many clients\n.\n");
    worker.Release();
    EXPECT_EQ(first.ReadReply(), "later: one\n");
    EXPECT_EQ(second.ReadReply(), "later: two\n");
    EXPECT_EQ(first.Command("still one"), "later: still one\n");

    first.ShutdownWrite();
    EXPECT_EQ(first.ReadUntilClosed(), "");
    EcpClient next;
    ASSERT_TRUE(next.Connect(server->GetPort()));
    EXPECT_EQ(next.Command("three"), "later: three\n");
}

TEST(EcpServerLimits, TheClientSilentLongestGivesItsPlaceToANewcomer) {
    EcpConfig config = LoopbackConfig();
    config.evict_after_ms = 500;
    auto server = StartServer(EchoHandler(), config);
    ASSERT_TRUE(server);
    // Every place taken: by clients that send nothing and by clients that
    // trickle in a line they never end.
    std::vector<std::unique_ptr<EcpClient>> silent;
    for (int i = 0; i < config.max_clients; ++i) {
        silent.push_back(std::make_unique<EcpClient>());
        ASSERT_TRUE(silent.back()->Connect(server->GetPort()));
        if (i % 2) {
            ASSERT_TRUE(silent.back()->Send("a line never end"));
        }
    }

    auto start = std::chrono::steady_clock::now();
    EcpClient newcomer;
    ASSERT_TRUE(newcomer.Connect(server->GetPort()));
    EXPECT_EQ(newcomer.Command("let me in", PROMPTLY_MS), "echo: let me in\n");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LE(waited, std::chrono::milliseconds(config.evict_after_ms + PROMPTLY_MS));

    EXPECT_EQ(silent.front()->ReadUntilClosed(PROMPTLY_MS),
              "error: closed for a new client (silent for 500 ms or more)\n.\n");
    EXPECT_EQ(silent.back()->Command("\nstill here"), "echo: a line never end\n");
    EXPECT_EQ(silent.back()->ReadReply(), "echo: still here\n");
    EXPECT_EQ(newcomer.Command("again"), "echo: again\n");
}

TEST(EcpServerLimits, ClientsBeyondEveryPlaceAndTheBacklogAreAnsweredAtOnce) {
    ReplyWorker worker;
    worker.Hold();
    EcpConfig config = LoopbackConfig();
    config.max_clients = 1;
    config.evict_after_ms = 60000;
    auto server = StartServer(worker.Handler(), config);
    ASSERT_TRUE(server);
    EcpClient busy;
    ASSERT_TRUE(busy.Connect(server->GetPort()));
    ASSERT_TRUE(busy.SendLine("slow"));
    ASSERT_TRUE(worker.WaitForCommands(1));

    // All of them stay connected: none of their places is let go meanwhile.
    std::vector<std::unique_ptr<EcpClient>> refused;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        refused.push_back(std::make_unique<EcpClient>());
        ASSERT_TRUE(refused.back()->Connect(server->GetPort()));
        ASSERT_EQ(refused.back()->ReadUntilClosed(PROMPTLY_MS), "error: too many clients\n.\n");
    }
    worker.Release();
    EXPECT_EQ(busy.ReadReply(), "later: slow\n");
}

// The most a TCP socket's send buffer grows to by itself (the third value of
// tcp_wmem); 4 MiB, the usual value, when it cannot be read.
long MaxSendBufferBytes() {
    std::istringstream values(read_file("/proc/sys/net/ipv4/tcp_wmem"));
    long minimum = 0, initial = 0, maximum = 0;
    return values >> minimum >> initial >> maximum ? maximum : 4L << 20;
}

TEST(EcpServerLimits, AClientThatDoesNotReadHoldsUpNobody) {
    const std::string reply_text(64 * 1024, 'r');
    std::atomic<long> replies_made{0};
    auto server = StartServer([&](const std::string& line, EcpServer::Reply reply) {
        if (line != "more") return reply("echo: " + line);
        ++replies_made;
        reply(reply_text);
    });
    ASSERT_TRUE(server);
    EcpClient greedy;
    ASSERT_TRUE(greedy.Connect(server->GetPort()));
    std::string commands;
    for (int i = 0; i < 16384; ++i) commands += "more\n";
    bool stalled = false;
    for (int round = 0; round < 64 && !stalled; ++round) stalled = !greedy.Send(commands, 1000);
    EXPECT_TRUE(stalled);
    // Replies the client does not read fill its receive buffer, then the
    // server's send buffer, then the server's own queue, which takes no new
    // reply beyond its high-water mark: about that much is made, not more
    // (twice that leaves the kernel's accounting some slack). Without the
    // mark, replies would go on piling up while the client stalls.
    long room = greedy.ReceiveBufferBytes() + MaxSendBufferBytes() +
                static_cast<long>(EcpClientConnection::DISPATCH_HIGH_WATER);
    EXPECT_LE(replies_made.load(), 2 * (room / static_cast<long>(reply_text.size()) + 1));

    EcpClient polite;
    ASSERT_TRUE(polite.Connect(server->GetPort()));
    EXPECT_EQ(polite.Command("ping"), "echo: ping\n");
}

TEST(EcpServerLimits, AnAddressInUseOrMalformedIsReportedAndRefused) {
    auto first = StartServer(EchoHandler());
    ASSERT_TRUE(first);
    EcpConfig same_port = LoopbackConfig();
    same_port.port = first->GetPort();
    EcpConfig not_an_address = LoopbackConfig();
    not_an_address.bind_address = "localhost";
    struct {
        EcpConfig config;
        std::string message;
    } cases[] = {
        {same_port, "Control channel: cannot listen on 127.0.0.1:" +
                        std::to_string(first->GetPort()) + ": Address already in use\n"},
        {not_an_address,
         "Control channel: cannot listen on localhost:0: not an IPv4 or IPv6 address\n"},
    };
    for (const auto& c : cases) {
        EcpServer server(c.config, EchoHandler());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(server.Start());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(server.GetPort(), 0);
    }
}

TEST(EcpServerLimits, AnIpv6LoopbackAddressIsServed) {
    EcpConfig config = LoopbackConfig();
    config.bind_address = "::1";
    EcpServer server(config, EchoHandler());
    testing::internal::CaptureStdout();
    bool started = server.Start();
    std::string message = testing::internal::GetCapturedStdout();
    if (!started) GTEST_SKIP() << "no IPv6 loopback here: " << message;
    EcpClient client;
    ASSERT_TRUE(client.Connect(server.GetPort(), "::1"));
    EXPECT_EQ(client.Command("over six"), "echo: over six\n");
}

}  // namespace
