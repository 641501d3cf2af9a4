// The control channel of the real program, started headless with nothing to
// scan: routing of commands to the application, the clients that ship or are
// commonly used (liravactl, nc), and the channel's limits.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/ecp_client.h"
#include "tests/support/lirava_process.h"

namespace {

// Sends lines to the program's control port, through a socket client, liravactl or nc, and
// compares the exact replies. The fixture's tests share one process and one port, so each must
// leave the program running with its client places free; the suite's teardown then checks that it
// still exits with 0. On the wire a line holding only "." ends a reply; Command and ReadReply
// return the text without it, while nc and ReadUntilClosed show it. The last two tests start
// processes of their own, one for a short idle limit, the other to obtain a port nobody listens
// on.
const std::vector<std::string> HEADLESS{"-b", "-n", "-i"};

// One program serves every test of the suite; it must still stop cleanly.
class ControlChannelTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_lirava = std::make_unique<LiravaProcess>(HEADLESS);
        // A failed start leaves 0 here, and SetUp then fails each test before it tries to connect.
        s_port = s_lirava->WaitForControlPort();
    }
    static void TearDownTestSuite() {
        s_lirava->Signal(SIGTERM);
        EXPECT_EQ(s_lirava->WaitForExit(), 0) << s_lirava->Output();
        s_lirava.reset();
    }
    void SetUp() override { ASSERT_NE(s_port, 0); }

    // Runs `argv` to its end with the control port in its environment; its output.
    static std::string RunClient(const std::vector<std::string>& argv, int expected_code = 0) {
        // The exit code is checked here, so callers compare only the output; a client meant to
        // fail passes its code as the second argument.
        ChildProcess client;
        if (!client.Start(argv, EnvironmentForPort(s_port))) return "";
        EXPECT_EQ(client.WaitForExit(), expected_code) << client.Output();
        return client.Output();
    }

    static std::unique_ptr<LiravaProcess> s_lirava;
    static uint16_t s_port;
};

std::unique_ptr<LiravaProcess> ControlChannelTest::s_lirava;
uint16_t ControlChannelTest::s_port = 0;

TEST_F(ControlChannelTest, CommandsReachTheirTargetAndAreAnsweredInOrder) {
    // The first word picks the target and its case matters: liravaApp is known, LIRAVAAPP is not.
    // The reply echoes the line as it was sent, so the double and trailing spaces must come back
    // too.
    struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {"liravaApp foo", "Unknown Lirava command: liravaApp foo\n"},
        {"rezeviRid foo", "Unknown Lirava command: rezeviRid foo\n"},
        {"liravaApp", "Unknown Lirava command: liravaApp\n"},
        {"liravaApp  two  spaces ", "Unknown Lirava command: liravaApp  two  spaces \n"},
        {"nobody foo", "error: no application registered as nobody\n"},
        {"LIRAVAAPP foo", "error: no application registered as LIRAVAAPP\n"},
    };
    EcpClient one_by_one;
    ASSERT_TRUE(one_by_one.Connect(s_port));
    std::string all_at_once;
    for (const auto& c : cases) {
        EXPECT_EQ(one_by_one.Command(c.command), c.reply) << c.command;
        all_at_once += std::string(c.command) + "\n";
    }
    // The same six lines go out in one write before any reply is read, so matching them one by one
    // shows that replies keep the order of the commands.
    EcpClient pipelined;
    ASSERT_TRUE(pipelined.Connect(s_port));
    ASSERT_TRUE(pipelined.Send(all_at_once));
    for (const auto& c : cases) EXPECT_EQ(pipelined.ReadReply(), c.reply) << c.command;
}

TEST_F(ControlChannelTest, LiravactlSendsToTheApplicationAndPrintsTheReply) {
    struct {
        std::vector<std::string> args;
        const char* printed;
    } cases[] = {
        {{"foo"}, "Unknown Lirava command: liravaApp foo\n"},
        {{"liravaApp", "foo"}, "Unknown Lirava command: liravaApp foo\n"},
        {{"rezeviRid", "foo", "bar"}, "Unknown Lirava command: rezeviRid foo bar\n"},
        {{"append", "/music/a b.mp3"}, "file appended\n"},
    };
    // The echoed line shows what liravactl sent: a lone "foo" gets liravaApp put in front, while
    // arguments that already begin with liravaApp or rezeviRid go out unchanged, joined by spaces.
    for (const auto& c : cases) {
        std::vector<std::string> argv{LIRAVACTL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunClient(argv), c.printed);
    }
}

TEST_F(ControlChannelTest, NetcatGetsTheFramedReply) {
    std::string nc = FindOnPath("nc");
    if (nc.empty()) GTEST_SKIP() << "nc is not installed";
    // The second line has no newline. -N makes nc shut down its sending side at the end of its
    // input, and that end of file completes the line.
    std::string script = "printf 'liravaApp foo\\nrezeviRid bar' | " + nc + " -N 127.0.0.1 " +
                         std::to_string(s_port);
    EXPECT_EQ(RunClient({"/bin/sh", "-c", script}),
              "Unknown Lirava command: liravaApp foo\n.\n"
              "Unknown Lirava command: rezeviRid bar\n.\n");
}

TEST_F(ControlChannelTest, BadLinesAreRefusedAndOddOnesServed) {
    std::string binary = "liravaApp ";
    // Leaves 252 of the 255 non-zero byte values: a newline would end the line early, a space or
    // CR is left to other rows, and NUL has a row of its own.
    for (int b = 1; b < 256; ++b) {
        if (b != '\n' && b != ' ' && b != '\r') binary += static_cast<char>(b);
    }
    // 10 + 8192 = 8202 bytes, 10 over the limit.
    const std::string too_long = "liravaApp " + std::string(8192, 'x');
    // An array, so that sizeof knows its length; the row subtracts 1 for the closing terminator. A
    // string made from a plain pointer would stop at the NUL, after "liravaApp a".
    static const char WITH_NUL[] = "liravaApp a\0b\nliravaApp next\n";
    struct {
        const char* name;
        std::string sent;
        bool half_close;
        std::vector<std::string> replies;
        bool closed_after;
    } cases[] = {
        {"over-long line",
         too_long + "\nliravaApp next\n",
         false,
         {"error: line too long (limit 8192 bytes)\n"},
         true},
        {"NUL byte",
         std::string(WITH_NUL, sizeof(WITH_NUL) - 1),
         false,
         {"error: line contains a NUL byte\n", "OK\n"},
         false},
        {"CR LF", "liravaApp crlf\r\n", false, {"Unknown Lirava command: liravaApp crlf\n"}, false},
        {"binary bytes", binary + "\n", false, {"Unknown Lirava command: " + binary + "\n"}, false},
        {"last line without newline, then EOF",
         "liravaApp one\nliravaApp last",
         true,
         {"Unknown Lirava command: liravaApp one\n", "Unknown Lirava command: liravaApp last\n"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EcpClient client;
        ASSERT_TRUE(client.Connect(s_port));
        ASSERT_TRUE(client.Send(c.sent));
        if (c.half_close) client.ShutdownWrite();
        for (const std::string& reply : c.replies) EXPECT_EQ(client.ReadReply(), reply);
        // An over-long line costs the client its connection, so the "next" sent behind it must get
        // no reply. After a NUL byte only that line is refused, and the ping shows the connection
        // still serves.
        if (c.closed_after) {
            EXPECT_EQ(client.ReadUntilClosed(), "");
        } else {
            EXPECT_EQ(client.Command("liravaApp ping"), "Unknown Lirava command: liravaApp ping\n");
        }
    }
}

TEST_F(ControlChannelTest, SilentClientsGiveTheirPlacesToANewcomer) {
    // Has to equal the program's own number of client places; with fewer clients the newcomer
    // would get in without anyone being closed.
    constexpr int ALLOWED = 16;
    constexpr auto EVICTION_DELAY = std::chrono::milliseconds(5000);
    constexpr auto MARGIN = std::chrono::milliseconds(2000);
    // Every place taken by a client that sends nothing, or a line it never ends.
    std::vector<std::unique_ptr<EcpClient>> clients;
    for (int i = 0; i < ALLOWED; ++i) {
        clients.push_back(std::make_unique<EcpClient>());
        ASSERT_TRUE(clients.back()->Connect(s_port));
        // Odd clients leave a line unfinished. The last one, number 15, is among them and
        // completes it below: "liravaApp sl" + "ow" is answered as "liravaApp slow".
        if (i % 2) {
            ASSERT_TRUE(clients.back()->Send("liravaApp sl"));
        }
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunClient({LIRAVACTL_BINARY, "newcomer"}),
              "Unknown Lirava command: liravaApp newcomer\n");
    // At most 5000 + 2000 = 7000 ms: the newcomer may have to wait until a client has been silent
    // long enough to be closed.
    EXPECT_LE(std::chrono::steady_clock::now() - start, EVICTION_DELAY + MARGIN);
    // The client that connected first is the one to go; the last one must keep its place and its
    // half-sent line.
    EXPECT_EQ(clients.front()->ReadUntilClosed(),
              "error: closed for a new client (silent for 5000 ms or more)\n.\n");
    EXPECT_EQ(clients.back()->Command("ow"), "Unknown Lirava command: liravaApp slow\n");
    // Leaves only once the program has let every place go, for the next test.
    for (auto& client : clients) {
        client->ShutdownWrite();
        client->ReadUntilClosed();
    }
}

TEST_F(ControlChannelTest, LiravactlFailsOnAnErrorReplyAndPrintsItOnStandardError) {
    // 9000 bytes exceed the limit of 8192 even before a target is added. Each run below discards
    // one of the two output streams, so whatever is left must have come from the other.
    const std::string too_long(9000, 'x');
    const std::string refusal = "error: line too long (limit 8192 bytes)\n";
    // "$0" is liravactl, "$1" its argument.
    EXPECT_EQ(
        RunClient({"/bin/sh", "-c", "\"$0\" \"$1\" 2>/dev/null", LIRAVACTL_BINARY, too_long}, 1),
        "");
    EXPECT_EQ(
        RunClient({"/bin/sh", "-c", "\"$0\" \"$1\" >/dev/null", LIRAVACTL_BINARY, too_long}, 1),
        refusal);
    EXPECT_EQ(RunClient({"/bin/sh", "-c", "\"$0\" \"$1\" 2>/dev/null", LIRAVACTL_BINARY, "foo"}),
              "Unknown Lirava command: liravaApp foo\n");
}

TEST_F(ControlChannelTest, ConcurrentClientsAreEachAnsweredCorrectly) {
    constexpr int THREADS = 8;
    constexpr int COMMANDS = 150;
    // One slot per thread, written by that thread alone and read after the joins, so no lock is
    // needed.
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            EcpClient client;
            if (!client.Connect(s_port)) {
                // Without a connection all 150 commands count as wrong, so the thread cannot pass
                // by doing nothing.
                wrong[t] = COMMANDS;
                return;
            }
            for (int i = 0; i < COMMANDS; ++i) {
                // Thread and command number make each line unique, for example "rezeviRid t3c17",
                // so a reply that went to the wrong client or came out of order shows up as a
                // mismatch.
                std::string command = "rezeviRid t" + std::to_string(t) + "c" + std::to_string(i);
                if (client.Command(command) != "Unknown Lirava command: " + command + "\n") {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(ControlChannelIdleTest, AnIdleClientIsClosedWhileOthersAreServed) {
    // Needs a process of its own: the limit is set through the environment at start, and 300 ms
    // would also close quiet clients of the shared program.
    LiravaProcess lirava(HEADLESS, {"CASCADE_ECP_IDLE_MS=300"});
    uint16_t port = lirava.WaitForControlPort();
    ASSERT_NE(port, 0);
    EcpClient idle;
    ASSERT_TRUE(idle.Connect(port));
    EcpClient busy;
    ASSERT_TRUE(busy.Connect(port));
    EXPECT_EQ(busy.Command("liravaApp foo"), "Unknown Lirava command: liravaApp foo\n");

    EXPECT_EQ(idle.ReadUntilClosed(), "error: idle timeout (limit 300 ms)\n.\n");
    // A fresh connection, since busy has sent nothing during the wait either and may have reached
    // the same limit.
    EcpClient later;
    ASSERT_TRUE(later.Connect(port));
    EXPECT_EQ(later.Command("liravaApp bar"), "Unknown Lirava command: liravaApp bar\n");

    lirava.Signal(SIGTERM);
    EXPECT_EQ(lirava.WaitForExit(), 0) << lirava.Output();
}

TEST(LiravactlTest, ReportsAChannelThatIsNotThereOrABadPort) {
    // A port just bound and released by a program of our own is free.
    uint16_t free_port = 0;
    {
        LiravaProcess lirava(HEADLESS);
        free_port = lirava.WaitForControlPort();
        ASSERT_NE(free_port, 0);
        lirava.Signal(SIGTERM);
        ASSERT_EQ(lirava.WaitForExit(), 0);
    }
    // Exit code 1 stands for a valid port with nobody listening, 2 for a value that is no port;
    // 65536 is one past the largest.
    struct {
        std::string port;
        int code;
        std::string message;
    } cases[] = {
        {std::to_string(free_port), 1,
         "liravactl: cannot connect to 127.0.0.1 port " + std::to_string(free_port)},
        {"0", 2, "liravactl: CASCADE_ECP_PORT=\"0\" is not a port number (1 to 65535)\n"},
        {"http", 2, "liravactl: CASCADE_ECP_PORT=\"http\" is not a port number (1 to 65535)\n"},
        {"65536", 2, "liravactl: CASCADE_ECP_PORT=\"65536\" is not a port number (1 to 65535)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        ChildProcess client;
        ASSERT_TRUE(client.Start({LIRAVACTL_BINARY, "info"},
                                 CleanEnvironmentWith({"CASCADE_ECP_PORT=" + c.port})));
        EXPECT_EQ(client.WaitForExit(), c.code);
        // Searches for a part of the output because the connection row gives only the beginning of
        // its message.
        EXPECT_NE(client.Output().find(c.message), std::string::npos) << client.Output();
    }
}

}  // namespace
