// The control channel server: reply framing, order, replies completed on other
// threads or never, and shutdown. A real server on a loopback port with a real
// TCP client.

#include "platform/control/ecp_server.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/ecp_test_server.h"
#include "tests/support/ecp_client.h"

namespace {

struct FramingCase {
    const char* name;
    std::string reply;  // what the handler answers
    std::string wire;   // the bytes the client receives
};

// A reply is sent as lines, each ending in a newline, followed by a line holding a single dot. A
// reply line that starts with a dot gets one more in front, so ".hidden" travels as "..hidden" and
// "." as "..", while the dot inside "mid.dle" is left alone. Without this, a reply line of one dot
// would look like the end of the reply.
const FramingCase FRAMING_CASES[] = {
    {"one line gets its newline", "OK", "OK\n.\n"},
    {"a final newline is kept, not doubled", "OK\n", "OK\n.\n"},
    {"the empty reply is one empty line", "", "\n.\n"},
    {"a reply that starts with a newline", "\nArtist\nAlbum\n", "\nArtist\nAlbum\n.\n"},
    {"lines beginning with a dot are stuffed", ".\n..\n.hidden\nmid.dle\n.",
     "..\n...\n..hidden\nmid.dle\n..\n.\n"},
    {"a lone dot reply cannot end the reply early", ".", "..\n.\n"},
    {"carriage returns and binary bytes pass", "a\rb\x01\xff\n\tc", "a\rb\x01\xff\n\tc\n.\n"},
};

TEST(EcpServerFraming, RepliesReachTheWireFramedAndDecodeBack) {
    for (const FramingCase& c : FRAMING_CASES) {
        SCOPED_TRACE(c.name);
        // The handler captures the case by reference; the server is created and destroyed within
        // one round of the loop, so it does not outlive the case.
        auto server =
            StartServer([&](const std::string&, EcpServer::Reply reply) { reply(c.reply); });
        ASSERT_TRUE(server);

        EcpClient raw;
        ASSERT_TRUE(raw.Connect(server->GetPort()));
        ASSERT_TRUE(raw.SendLine("anything"));
        // Ending the client's side lets the server close once it has answered, so the read returns
        // the complete byte stream, terminator included.
        raw.ShutdownWrite();
        EXPECT_EQ(raw.ReadUntilClosed(), c.wire);

        EcpClient decoding;
        ASSERT_TRUE(decoding.Connect(server->GetPort()));
        // Decoding gives back lines, so a reply without a final newline gains one. The test for
        // empty comes first because back() on an empty string is undefined.
        std::string expected = c.reply.empty() || c.reply.back() != '\n' ? c.reply + "\n" : c.reply;
        EXPECT_EQ(decoding.Command("anything"), expected);
        // A second command on the same connection would read leftovers if the first reply had not
        // been consumed exactly up to its terminator.
        EXPECT_EQ(decoding.Command("again"), expected);
    }
}

TEST(EcpServer, PipelinedCommandsAnsweredLaterAreRepliedInOrder) {
    ReplyWorker worker;
    auto server = StartServer(worker.Handler());
    ASSERT_TRUE(server);
    EcpClient client;
    ASSERT_TRUE(client.Connect(server->GetPort()));

    constexpr int COMMANDS = 300;
    std::string batch;
    for (int i = 0; i < COMMANDS; ++i) batch += "command " + std::to_string(i) + "\n";
    // All commands go out before any reply is read, so the server has to keep the order itself
    // while the worker answers from elsewhere.
    ASSERT_TRUE(client.Send(batch));
    for (int i = 0; i < COMMANDS; ++i) {
        ASSERT_EQ(client.ReadReply(), "later: command " + std::to_string(i) + "\n");
    }
}

TEST(EcpServer, TheNextLineWaitsForThePendingReply) {
    ReplyWorker worker;
    worker.Hold();
    EcpServer::Handler later = worker.Handler();
    EcpServer::Handler echo = EchoHandler();
    // "ping" is answered at once and everything else goes to the held worker. That lets a second
    // connection complete a round trip while the first one is blocked.
    auto server = StartServer([&](const std::string& line, EcpServer::Reply reply) {
        (line == "ping" ? echo : later)(line, std::move(reply));
    });
    ASSERT_TRUE(server);
    EcpClient client;
    ASSERT_TRUE(client.Connect(server->GetPort()));
    ASSERT_TRUE(client.Send("first\nsecond\n"));
    ASSERT_TRUE(worker.WaitForCommands(1));

    // A round trip on another connection lets the server go round its loop
    // with "second" already read, yet "second" is not handed over.
    EcpClient other;
    ASSERT_TRUE(other.Connect(server->GetPort()));
    EXPECT_EQ(other.Command("ping"), "echo: ping\n");
    EXPECT_EQ(worker.Arrived(), 1u);

    worker.Release();
    EXPECT_EQ(client.ReadReply(), "later: first\n");
    EXPECT_EQ(client.ReadReply(), "later: second\n");
}

// The later call must be ignored altogether. If it were queued, the command "b" would receive
// "second for a" as its answer.
TEST(EcpServer, OnlyTheFirstCallOfAReplyCounts) {
    auto server = StartServer([](const std::string& line, EcpServer::Reply reply) {
        reply("first for " + line);
        reply("second for " + line);
    });
    ASSERT_TRUE(server);
    EcpClient client;
    ASSERT_TRUE(client.Connect(server->GetPort()));
    EXPECT_EQ(client.Command("a"), "first for a\n");
    EXPECT_EQ(client.Command("b"), "first for b\n");
}

TEST(EcpServer, ACommandDroppedWithoutAReplyIsAnsweredWithAnError) {
    auto server = StartServer([](const std::string& line, EcpServer::Reply reply) {
        // Returning here destroys the reply object uncalled, which the server has to turn into an
        // error so that the client does not wait forever. The connection stays usable, as the next
        // command shows.
        if (line == "drop") return;
        reply("kept " + line);
    });
    ASSERT_TRUE(server);
    EcpClient client;
    ASSERT_TRUE(client.Connect(server->GetPort()));
    EXPECT_EQ(client.Command("drop"), "error: the command was dropped without a reply\n");
    EXPECT_EQ(client.Command("this"), "kept this\n");
}

TEST(EcpServer, AReplyForAClientThatLeftGoesNowhere) {
    ReplyWorker worker;
    worker.Hold();
    auto server = StartServer(worker.Handler());
    ASSERT_TRUE(server);
    {
        EcpClient leaving;
        ASSERT_TRUE(leaving.Connect(server->GetPort()));
        ASSERT_TRUE(leaving.SendLine("for the leaving client"));
        // The command must have reached the worker before the client goes out of scope, so that a
        // reply is really outstanding when it leaves.
        ASSERT_TRUE(worker.WaitForCommands(1));
    }
    EcpClient staying;
    ASSERT_TRUE(staying.Connect(server->GetPort()));
    ASSERT_TRUE(staying.SendLine("for the staying client"));
    // The count includes the departed client's command, hence 2.
    ASSERT_TRUE(worker.WaitForCommands(2));

    worker.Release();
    EXPECT_EQ(staying.ReadReply(), "later: for the staying client\n");
    EXPECT_EQ(staying.Command("more"), "later: more\n");
}

TEST(EcpServer, AReplyAfterTheServerStoppedGoesNowhere) {
    ReplyWorker worker;
    worker.Hold();
    auto server = StartServer(worker.Handler());
    ASSERT_TRUE(server);
    EcpClient client;
    ASSERT_TRUE(client.Connect(server->GetPort()));
    ASSERT_TRUE(client.SendLine("outlives the server"));
    ASSERT_TRUE(worker.WaitForCommands(1));

    // The server is destroyed while the worker still holds the reply, and only then is the worker
    // released. Waiting for the answer makes sure the late call has really been made before the
    // test ends.
    server.reset();
    worker.Release();
    EXPECT_TRUE(worker.WaitForAnswers(1));
    EXPECT_EQ(client.ReadUntilClosed(), "");
}

// Covers a client with a command in progress and one that has sent nothing. The worker stays held
// throughout the stop, so a server that waited for outstanding replies would hang here. Both
// clients see the connection close without receiving a byte.
TEST(EcpServer, StoppingClosesEveryConnectionPromptly) {
    ReplyWorker worker;
    worker.Hold();
    auto server = StartServer(worker.Handler());
    ASSERT_TRUE(server);
    EcpClient waiting_for_reply;
    EcpClient silent;
    ASSERT_TRUE(waiting_for_reply.Connect(server->GetPort()));
    ASSERT_TRUE(silent.Connect(server->GetPort()));
    ASSERT_TRUE(waiting_for_reply.SendLine("never answered"));
    ASSERT_TRUE(worker.WaitForCommands(1));

    server.reset();
    EXPECT_EQ(waiting_for_reply.ReadUntilClosed(), "");
    EXPECT_EQ(silent.ReadUntilClosed(), "");
}

}  // namespace
