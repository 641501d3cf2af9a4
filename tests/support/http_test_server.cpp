/*
 * Runs a small HTTP server that replays answers registered by path and counts what it handled. An
 * accept thread starts one answering thread per connection, which reads the request head, copies
 * the matching answer under the mutex and sends it with the mutex released. The same mutex guards
 * the counters and the list of open sockets, and the condition variable announces both pattern
 * progress and stopping. The destructor relies on this to unblock each thread before joining it.
 */
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr size_t MAX_REQUEST_HEAD = 16 * 1024;
constexpr size_t PATTERN_CHUNK = 64 * 1024;
// Small, so that a client that stops reading soon blocks the writes.
constexpr int SEND_BUFFER = 64 * 1024;

// The request's head, up to its blank line; "" when the connection ends first.
std::string ReadRequestHead(int connection) {
    std::string head;
    char buffer[1024];
    // The size is checked before each read, so a head without a blank line ends the loop at 16 KiB
    // or slightly more. The result can also hold bytes that came after the blank line.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < MAX_REQUEST_HEAD) {
        ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) return "";
        head.append(buffer, static_cast<size_t>(got));
    }
    return head;
}

// The path of "GET /path HTTP/1.1".
std::string RequestPath(const std::string& head) {
    size_t start = head.find(' ');
    if (start == std::string::npos) return "";
    size_t end = head.find(' ', start + 1);
    if (end == std::string::npos) return "";
    return head.substr(start + 1, end - start - 1);
}

}  // namespace

// The period of 251 does not divide a 64 KiB chunk, so chunks start at different values: index 0
// gives 0, index 65536 gives 25. Data lost or repeated by a whole chunk therefore shows up.
char PatternByte(uint64_t index) {
    return static_cast<char>(index % 251);
}

HttpTestServer::HttpTestServer() {
    d_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    d_wake = eventfd(0, EFD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, which lets the kernel choose a free one; getsockname then overwrites
    // `address` with the real port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (d_listener < 0 || d_wake < 0 ||
        bind(d_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(d_listener, 16) != 0 ||
        getsockname(d_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "the test HTTP server cannot listen";
        return;
    }
    d_port = ntohs(address.sin_port);
    d_acceptor = std::thread([this] { Accept(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        d_stopping = true;
        // Shutting the sockets down wakes threads blocked in recv or send; the notification below
        // wakes those waiting on a stalled or silent answer.
        for (int connection : d_connections) shutdown(connection, SHUT_RDWR);
    }
    d_changed.notify_all();
    uint64_t one = 1;
    if (d_wake >= 0 && write(d_wake, &one, sizeof(one)) != sizeof(one)) {
        ADD_FAILURE() << "cannot wake the test HTTP server";
    }
    // The acceptor is joined first because it is the thread that adds to d_answerers; after that
    // the list can be walked without the lock. Holding the lock here would block the answering
    // threads, which need it to finish.
    if (d_acceptor.joinable()) d_acceptor.join();
    for (std::thread& answerer : d_answerers) answerer.join();
    if (d_listener >= 0) close(d_listener);
    if (d_wake >= 0) close(d_wake);
}

void HttpTestServer::Serve(const std::string& path, HttpAnswer answer) {
    std::lock_guard<std::mutex> guard(d_mutex);
    d_answers[path] = std::move(answer);
}

std::string HttpTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(d_port) + path;
}

size_t HttpTestServer::Connections() {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_accepted;
}

size_t HttpTestServer::Requests(const std::string& path) {
    std::lock_guard<std::mutex> guard(d_mutex);
    auto found = d_requests.find(path);
    return found == d_requests.end() ? 0 : found->second;
}

std::string HttpTestServer::LastRequestHead() {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_last_head;
}

uint64_t HttpTestServer::PatternBytesSent() {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_pattern_sent;
}

bool HttpTestServer::WaitForPatternBytes(uint64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(d_mutex);
    return d_changed.wait_for(lock, timeout, [&] { return d_pattern_sent >= count; });
}

void HttpTestServer::Accept() {
    pollfd watched[2] = {{d_listener, POLLIN, 0}, {d_wake, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0 && errno != EINTR) return;
        // The eventfd is never read, so it stays readable once written, and a stop is noticed even
        // if it was signalled before this poll began.
        if (watched[1].revents != 0) return;
        if (watched[0].revents == 0) continue;
        int connection = accept4(d_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &SEND_BUFFER, sizeof(SEND_BUFFER));
        std::lock_guard<std::mutex> guard(d_mutex);
        // Checked under the lock that the destructor holds while it shuts sockets down. A new
        // connection is therefore either already in the list and shut down there, or closed here.
        if (d_stopping) {
            close(connection);
            return;
        }
        ++d_accepted;
        d_connections.push_back(connection);
        d_answerers.emplace_back([this, connection] { Answer(connection); });
    }
}

void HttpTestServer::Answer(int connection) {
    std::string head = ReadRequestHead(connection);
    HttpAnswer answer;
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        std::string path = RequestPath(head);
        ++d_requests[path];
        d_last_head = head;
        auto found = d_answers.find(path);
        if (found != d_answers.end()) {
            // Copied, so that Serve can replace the entry while this answer is still being sent.
            answer = found->second;
        } else {
            answer.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
        }
    }
    if (!head.empty() && !answer.silent) {
        std::string first = answer.head + "Connection: close\r\n\r\n" + answer.body;
        bool sending = Send(connection, first.data(), first.size());
        char chunk[PATTERN_CHUNK];
        for (uint64_t sent = 0; sending && sent < answer.pattern_bytes;) {
            size_t size =
                static_cast<size_t>(std::min<uint64_t>(PATTERN_CHUNK, answer.pattern_bytes - sent));
            // The index runs on across chunks: 100000 pattern bytes go out as 65536 and then
            // 34464, the second chunk starting at index 65536.
            for (size_t i = 0; i < size; ++i) chunk[i] = PatternByte(sent + i);
            sending = Send(connection, chunk, size);
            if (!sending) break;
            sent += size;
            std::lock_guard<std::mutex> guard(d_mutex);
            // Counted after the whole chunk has been handed to the kernel, so a chunk on which
            // send still blocks is not yet included.
            d_pattern_sent += size;
            d_changed.notify_all();
        }
    }
    std::unique_lock<std::mutex> lock(d_mutex);
    if (answer.stall || answer.silent) d_changed.wait(lock, [this] { return d_stopping; });
    // Removing and closing happen under one lock. Otherwise the destructor could call shutdown on
    // a descriptor number that had already been closed and reused.
    d_connections.erase(std::find(d_connections.begin(), d_connections.end(), connection));
    close(connection);
}

bool HttpTestServer::Send(int connection, const char* data, size_t size) {
    while (size > 0) {
        // The socket is blocking, so this waits while the client does not read; the destructor's
        // shutdown makes it fail and ends the answer.
        ssize_t sent = send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}
