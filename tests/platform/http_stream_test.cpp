// The HTTP stream against a scripted server on a loopback port: whole answers,
// refused answers and addresses, redirects, timeouts, interruption, the size
// limit, and a reader slower than the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/net/cascade_http_stream.h"
#include "tests/support/http_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Small limits, so failures come quickly.
CascadeHTTPStream::Limits QuickLimits() {
    CascadeHTTPStream::Limits limits;
    limits.connect_timeout_ms = 2000;
    limits.stall_timeout_ms = 2000;
    limits.max_redirects = 3;
    return limits;
}

HttpAnswer Answer(const std::string& head, const std::string& body = "") {
    HttpAnswer answer;
    answer.head = head;
    answer.body = body;
    return answer;
}

HttpAnswer OkAnswer(const std::string& body) {
    return Answer("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n",
                  body);
}

HttpAnswer PatternAnswer(uint64_t bytes, bool announced) {
    HttpAnswer answer = Answer("HTTP/1.1 200 OK\r\n");
    if (announced) answer.head += "Content-Length: " + std::to_string(bytes) + "\r\n";
    answer.pattern_bytes = bytes;
    return answer;
}

HttpAnswer RedirectAnswer(const std::string& location) {
    return Answer("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n");
}

// Reads to the end in reads of `piece` bytes.
std::string ReadAll(CascadeHTTPStream& stream, size_t piece = 4096) {
    std::string all;
    std::string buffer(piece, '\0');
    while (size_t got = stream.Read(buffer.data(), buffer.size())) all.append(buffer, 0, got);
    return all;
}

// True when `data` is the pattern from its first byte on.
bool IsPattern(const std::string& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != PatternByte(i)) return false;
    }
    return true;
}

// What Open printed, with its result.
struct OpenOutcome {
    bool opened;
    std::string printed;
};

OpenOutcome OpenCapturing(CascadeHTTPStream& stream, const std::string& url) {
    testing::internal::CaptureStdout();
    bool opened = stream.Open(url.c_str());
    return {opened, testing::internal::GetCapturedStdout()};
}

long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<milliseconds>(Clock::now() - since).count());
}

TEST(HttpStreamTest, ReadsAnAnnouncedAnswerWhole) {
    HttpTestServer server;
    std::string body(100000, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = PatternByte(i);
    server.Serve("/song.mp3", OkAnswer(body));

    // The scheme is read in any case.
    std::string url = "HTTP" + server.Url("/song.mp3").substr(4);
    CascadeHTTPStream stream(QuickLimits());
    ASSERT_TRUE(stream.Open(url.c_str()));
    EXPECT_EQ(stream.GetLength(), body.size());
    EXPECT_STREQ(stream.GetContentType(), "audio/mpeg");
    EXPECT_NE(server.LastRequestHead().find("User-Agent: Lirava"), std::string::npos);

    EXPECT_EQ(ReadAll(stream, 1000), body);
    EXPECT_EQ(stream.GetPosition(), body.size());
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);

    stream.Close();
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.GetLength(), 0u);
    EXPECT_STREQ(stream.GetContentType(), "");
}

TEST(HttpStreamTest, ReadsAnswersWithoutALengthToTheirEnd) {
    struct Case {
        const char* name;
        HttpAnswer answer;
    };
    const Case cases[] = {
        {"chunked", Answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n",
                           "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")},
        {"ended by closing", Answer("HTTP/1.0 200 OK\r\n", "hello world")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        server.Serve("/radio", c.answer);
        CascadeHTTPStream stream(QuickLimits());
        ASSERT_TRUE(stream.Open(server.Url("/radio").c_str()));
        EXPECT_EQ(stream.GetLength(), 0u);
        EXPECT_STREQ(stream.GetContentType(), "");
        EXPECT_EQ(ReadAll(stream), "hello world");
    }
}

TEST(HttpStreamTest, SeeksOnlyForwardWithinWhatArrived) {
    HttpTestServer server;
    server.Serve("/song", OkAnswer("0123456789"));
    CascadeHTTPStream stream(QuickLimits());
    EXPECT_FALSE(stream.Seek(0));  // not open
    ASSERT_TRUE(stream.Open(server.Url("/song").c_str()));
    char byte = 0;
    ASSERT_EQ(stream.Read(&byte, 1), 1u);  // the answer came in one piece
    EXPECT_TRUE(stream.Seek(1));
    EXPECT_TRUE(stream.Seek(4));
    EXPECT_EQ(stream.GetPosition(), 4u);
    EXPECT_FALSE(stream.Seek(2));
    EXPECT_FALSE(stream.Seek(11));
    EXPECT_EQ(ReadAll(stream), "456789");
}

TEST(HttpStreamTest, FollowsARedirect) {
    HttpTestServer server;
    server.Serve("/old", RedirectAnswer(server.Url("/new")));
    server.Serve("/new", OkAnswer("moved here"));
    CascadeHTTPStream stream(QuickLimits());
    ASSERT_TRUE(stream.Open(server.Url("/old").c_str()));
    EXPECT_EQ(ReadAll(stream), "moved here");
    EXPECT_EQ(server.Requests("/new"), 1u);
}

TEST(HttpStreamTest, RefusesErrorsAndForbiddenRedirectsWithAMessage) {
    HttpTestServer server;
    server.Serve("/missing",
                 Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n", "not found"));
    server.Serve("/broken", Answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"));
    server.Serve("/to-file", RedirectAnswer("file:///etc/passwd"));
    server.Serve("/to-ftp",
                 RedirectAnswer("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"));
    server.Serve("/loop", RedirectAnswer("/loop"));
    struct Case {
        const char* path;
        const char* reason;  // part of the message
    };
    const Case cases[] = {
        {"/missing", "HTTP status 404"},
        {"/broken", "HTTP status 500"},
        {"/to-file", "file"},
        {"/to-ftp", "ftp"},
        {"/loop", "redirects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CascadeHTTPStream stream(QuickLimits());
        OpenOutcome outcome = OpenCapturing(stream, server.Url(c.path));
        EXPECT_FALSE(outcome.opened);
        EXPECT_EQ(
            outcome.printed.rfind("CascadeHTTPStream: cannot open " + server.Url(c.path) + ": ", 0),
            0u)
            << outcome.printed;
        EXPECT_NE(outcome.printed.find(c.reason), std::string::npos) << outcome.printed;
        EXPECT_EQ(outcome.printed.find("root:"), std::string::npos);
        char byte;
        EXPECT_EQ(stream.Read(&byte, 1), 0u);
    }
    // The first request and three redirects, the limit.
    EXPECT_EQ(server.Requests("/loop"), 4u);
}

TEST(HttpStreamTest, RefusesOtherSchemesBeforeConnecting) {
    HttpTestServer server;
    std::string port = std::to_string(server.port());
    const std::string urls[] = {"ftp://127.0.0.1:" + port + "/song.mp3", "file:///etc/passwd",
                                "gopher://127.0.0.1:" + port + "/", "127.0.0.1:" + port + "/song",
                                ""};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        CascadeHTTPStream stream(QuickLimits());
        OpenOutcome outcome = OpenCapturing(stream, url);
        EXPECT_FALSE(outcome.opened);
        EXPECT_NE(outcome.printed.find("cannot open " + url + ": only http and https"),
                  std::string::npos)
            << outcome.printed;
    }
    EXPECT_EQ(server.Connections(), 0u);
}

TEST(HttpStreamTest, DoesNotPrintTheCredentialsOfAnAddress) {
    HttpTestServer server;
    std::string port = std::to_string(server.port());
    CascadeHTTPStream stream(QuickLimits());
    OpenOutcome outcome =
        OpenCapturing(stream, "http://listener:hunter2@127.0.0.1:" + port + "/missing?a=b@c");
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.printed, "CascadeHTTPStream: cannot open http://127.0.0.1:" + port +
                                   "/missing?a=b@c: HTTP status 404\n");
}

TEST(HttpStreamTest, GivesUpOnAServerThatNeverAnswers) {
    HttpTestServer server;
    HttpAnswer silent;
    silent.silent = true;
    server.Serve("/silent", silent);
    CascadeHTTPStream::Limits limits = QuickLimits();
    limits.connect_timeout_ms = 300;
    CascadeHTTPStream stream(limits);
    Clock::time_point start = Clock::now();
    OpenOutcome outcome = OpenCapturing(stream, server.Url("/silent"));
    EXPECT_FALSE(outcome.opened);
    EXPECT_LT(ElapsedMs(start), 2000);
    EXPECT_NE(outcome.printed.find("no answer within 300 ms"), std::string::npos)
        << outcome.printed;
}

TEST(HttpStreamTest, EndsAStalledAnswerAfterTheStallTimeout) {
    HttpTestServer server;
    HttpAnswer stalled = Answer("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n", "first part");
    stalled.stall = true;
    server.Serve("/stalled", stalled);
    CascadeHTTPStream::Limits limits = QuickLimits();
    limits.stall_timeout_ms = 300;
    CascadeHTTPStream stream(limits);
    ASSERT_TRUE(stream.Open(server.Url("/stalled").c_str()));
    Clock::time_point start = Clock::now();
    testing::internal::CaptureStdout();
    std::string read = ReadAll(stream);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, "first part");
    EXPECT_LT(ElapsedMs(start), 2000);
    EXPECT_NE(printed.find("ended: no data for 300 ms"), std::string::npos) << printed;
}

TEST(HttpStreamTest, InterruptWakesAWaitingRead) {
    HttpTestServer server;
    HttpAnswer stalled = Answer("HTTP/1.1 200 OK\r\n", "x");
    stalled.stall = true;
    server.Serve("/stalled", stalled);
    CascadeHTTPStream stream(QuickLimits());
    ASSERT_TRUE(stream.Open(server.Url("/stalled").c_str()));
    char buffer[16];
    ASSERT_EQ(stream.Read(buffer, sizeof(buffer)), 1u);

    Clock::time_point interrupted;
    std::thread interrupter([&] {
        std::this_thread::sleep_for(milliseconds(200));  // lets Read begin to wait
        interrupted = Clock::now();
        stream.Interrupt();
    });
    EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0u);
    interrupter.join();
    EXPECT_LT(ElapsedMs(interrupted), 500);
    EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0u);

    // Close ends the interruption: the stream opens again.
    stream.Close();
    server.Serve("/song", OkAnswer("again"));
    ASSERT_TRUE(stream.Open(server.Url("/song").c_str()));
    EXPECT_EQ(ReadAll(stream), "again");
}

TEST(HttpStreamTest, EndsALongAnswerAtMaxBytes) {
    struct Case {
        const char* name;
        bool announced;
        uint64_t max_bytes;
    };
    // The larger limit lies beyond what the stream buffers: the transfer
    // pauses for the reader before it reaches it.
    const Case cases[] = {
        {"announced", true, 100000},
        {"not announced", false, 100000},
        {"reached after a pause", false, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        server.Serve("/long", PatternAnswer(4 << 20, c.announced));
        CascadeHTTPStream::Limits limits = QuickLimits();
        limits.max_bytes = c.max_bytes;
        CascadeHTTPStream stream(limits);
        ASSERT_TRUE(stream.Open(server.Url("/long").c_str()));
        EXPECT_EQ(stream.GetLength(), c.announced ? c.max_bytes : 0u);
        server.WaitForPatternBytes(std::min<uint64_t>(c.max_bytes, 300000), milliseconds(2000));
        std::string read = ReadAll(stream, 3000);
        EXPECT_EQ(read.size(), c.max_bytes);
        EXPECT_TRUE(IsPattern(read));
    }
}

TEST(HttpStreamTest, ClosesPromptlyWhileTheServerSends) {
    HttpTestServer server;
    server.Serve("/endless", PatternAnswer(uint64_t{1} << 40, false));
    CascadeHTTPStream stream(QuickLimits());
    ASSERT_TRUE(stream.Open(server.Url("/endless").c_str()));
    char buffer[4096];
    ASSERT_GT(stream.Read(buffer, sizeof(buffer)), 0u);
    Clock::time_point start = Clock::now();
    stream.Close();
    EXPECT_LT(ElapsedMs(start), 500);
}

TEST(HttpStreamTest, ASlowReaderHoldsTheServerBack) {
    constexpr uint64_t ANSWER = 32 << 20;
    HttpTestServer server;
    server.Serve("/large", PatternAnswer(ANSWER, true));
    CascadeHTTPStream stream(QuickLimits());
    ASSERT_TRUE(stream.Open(server.Url("/large").c_str()));
    // Without a bound on what the stream keeps, the server would write the
    // whole answer in well under this time over loopback.
    EXPECT_FALSE(server.WaitForPatternBytes(ANSWER, milliseconds(1000)));
    // The stream's buffer, curl's and the sockets' (the server's is small).
    uint64_t sent = server.PatternBytesSent();
    EXPECT_LT(sent, uint64_t{8} << 20);
    RecordProperty("bytes_sent_before_reading", std::to_string(sent));

    // Everything still arrives, in order, once read.
    std::string read = ReadAll(stream, 65536);
    EXPECT_EQ(read.size(), ANSWER);
    EXPECT_TRUE(IsPattern(read));
}

}  // namespace
