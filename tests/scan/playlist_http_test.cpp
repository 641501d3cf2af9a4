// PLS playlists fetched over HTTP from a local server: the entries, and
// fetches that fail, stall or are stopped, each within a bound.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "tests/scan/scan_fixture.h"
#include "tests/support/http_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// The server ends the head itself (with "Connection: close").
HttpAnswer ok(const std::string& body) {
    return HttpAnswer{"HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls\r\n", body};
}

class PlaylistHttpTest : public ScanFixture {
  protected:
    PlaylistHttpTest() {
        host.d_file_types.add_codec("MP3", STREAM_EXTENSION);
        host.wire_readers(false);
    }
    // Fetches `path` of the server with `limits`; returns the seconds it took.
    double fetch(const std::string& path,
                 const CascadeHTTPStream::Limits& limits = PLS_FETCH_LIMITS) {
        std::string url = server.Url(path);
        Clock::time_point start = Clock::now();
        testing::internal::CaptureStdout();
        scan.add_pls_http(url.data(), limits);
        out = testing::internal::GetCapturedStdout();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    _object* all_tracks() { return menu(host.d_once_q, MENU_ALL_TRACKS); }

    HttpTestServer server;
    std::string out;
};

TEST_F(PlaylistHttpTest, EntriesGoToTheOnceQueueInOrder) {
    server.Serve("/radio.pls", ok("[playlist]\r\nFile1=http://127.0.0.1:1/one\r\nTitle1=One\r\n"
                                  "Length1=-1\r\nFile2=https://127.0.0.1:1/two\r\n"
                                  "File3=local.mp3\r\nFile4=http://127.0.0.1:1/four"));
    fetch("/radio.pls");
    std::set<std::string> titles;
    for (_object* node = all_tracks()->child; node; node = node->next)
        titles.insert(node->info->title.get());
    // local.mp3 becomes /local.mp3, which has no tags: dropped.
    EXPECT_EQ(titles, (std::set<std::string>{"One", "127.0.0.1:1/two", "127.0.0.1:1/four"}));
    _obj_info* one = host.d_once_q->d_hash.get_hash("http://127.0.0.1:1/one");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one->artist, "Streaming Audio");
    EXPECT_EQ(one->duration, 0u);
    EXPECT_EQ(menu(host.d_root_q, MENU_PLAYLIST)->child, nullptr);
}

struct CutCase {
    const char* name;
    std::string last_line;  // the line the size limit falls in, followed by one more
    size_t kept;            // bytes of it within the limit
    std::set<std::string> titles;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaylistHttpCutTest : public PlaylistHttpTest, public testing::WithParamInterface<CutCase> {};

// A PLS larger than the fetch limit: a first entry, comment lines, then the
// case's line with the limit `kept` bytes into it, and a last entry beyond.
TEST_P(PlaylistHttpCutTest, ALineCutByTheSizeLimitIsDropped) {
    const CutCase& c = GetParam();
    const size_t limit = PLS_FETCH_LIMITS.max_bytes;
    std::string body = "[playlist]\r\nFile1=http://127.0.0.1:1/whole\r\n";
    size_t padding = limit - c.kept - body.size();
    constexpr size_t COMMENT_LINE = 1024;
    for (; padding >= COMMENT_LINE; padding -= COMMENT_LINE)
        body += std::string(COMMENT_LINE - 1, '#') + "\n";
    if (padding > 0) body += std::string(padding - 1, '#') + "\n";
    body += c.last_line + "File3=http://127.0.0.1:1/beyond\r\n";
    ASSERT_EQ(body.substr(limit - c.kept, c.kept), c.last_line.substr(0, c.kept));

    server.Serve("/big.pls", ok(body));
    fetch("/big.pls");
    std::set<std::string> titles;
    for (_object* node = all_tracks()->child; node; node = node->next)
        titles.insert(node->info->title.get());
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(host.d_once_q->get_record_count(), c.titles.size());
}

const std::string SECOND = "File2=http://127.0.0.1:1/second/address.mp3\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cuts, PlaylistHttpCutTest,
    testing::Values(
        CutCase{"HalfAnAddress", SECOND, SECOND.find("second/") + 3, {"127.0.0.1:1/whole"}},
        CutCase{"BareScheme", SECOND, SECOND.find("127."), {"127.0.0.1:1/whole"}},
        CutCase{"WholeLineUpToTheLimit",
                SECOND,
                SECOND.size(),
                {"127.0.0.1:1/whole", "127.0.0.1:1/second/address.mp3"}}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST_F(PlaylistHttpTest, FailedStalledAndEndlessFetchesEndInTime) {
    server.Serve("/stall.pls",
                 HttpAnswer{"HTTP/1.1 200 OK\r\n", "File1=http://127.0.0.1:1/a\r\n", 0, true});
    server.Serve("/silent.pls", HttpAnswer{"", "", 0, false, true});
    server.Serve("/endless.pls", HttpAnswer{"HTTP/1.1 200 OK\r\n", "", 64u << 20});
    server.Serve("/moved.pls", HttpAnswer{"HTTP/1.1 302 Found\r\nLocation: /stall.pls\r\n", ""});

    EXPECT_LT(fetch("/missing.pls"), 5.0);
    EXPECT_NE(out.find("add_pls_http: Failed to open url " + server.Url("/missing.pls")),
              std::string::npos);

    CascadeHTTPStream::Limits quick = PLS_FETCH_LIMITS;
    quick.connect_timeout_ms = 500;
    quick.stall_timeout_ms = 60000;  // the total timeout ends these
    quick.total_timeout_ms = 1000;
    EXPECT_LT(fetch("/silent.pls", quick), 5.0);
    EXPECT_NE(out.find("Failed to open url"), std::string::npos);
    // A stalled answer is imported up to where it stalled, also through a redirect.
    EXPECT_LT(fetch("/moved.pls", quick), 5.0);
    EXPECT_EQ(child_count(all_tracks()), 1);
    // Megabytes of junk: read up to the size limit, nothing imported.
    EXPECT_LT(fetch("/endless.pls"), 20.0);
    EXPECT_LE(server.PatternBytesSent(), 64u << 20);
    EXPECT_EQ(child_count(all_tracks()), 1);
}

TEST_F(PlaylistHttpTest, StopRequestEndsAWaitingFetch) {
    server.Serve("/stall.pls",
                 HttpAnswer{"HTTP/1.1 200 OK\r\n", "File1=http://127.0.0.1:1/a\r\n", 0, true});
    std::thread stopper([this] {
        for (int i = 0; i < 500 && server.Requests("/stall.pls") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        host.abort_scan();
    });
    EXPECT_LT(fetch("/stall.pls"), 5.0);  // its own timeouts are 10 s and more
    stopper.join();
    EXPECT_EQ(child_count(all_tracks()), 0);
    // Once stopped, no fetch starts.
    EXPECT_LT(fetch("/stall.pls"), 1.0);
}

}  // namespace
