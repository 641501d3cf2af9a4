/*
 * Talks to a line-based server over a non-blocking TCP socket, with poll supplying the timeouts.
 * Each timed call turns its timeout into one absolute deadline, which WaitFor honours across
 * retries. Incoming bytes gather in a buffer that outlives the single call, so whatever follows
 * one reply is there for the next read. Connect must succeed before anything can be sent or
 * received, and it drops an earlier connection along with its buffered bytes.
 */
#include "tests/support/ecp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// The steady clock keeps deadlines unaffected by changes to the system time.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

EcpClient::~EcpClient() {
    Close();
}

void EcpClient::Close() {
    if (d_fd >= 0) close(d_fd);
    d_fd = -1;
    // Leftover bytes must go too, or the next connection's first reply would begin with the old
    // one's data.
    d_received.clear();
}

bool EcpClient::Connect(uint16_t port, const std::string& host, int timeout_ms) {
    Close();
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // Both pointers view the same storage; the literal's form decides which layout is filled in
    // and which length goes to connect.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    d_fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d_fd < 0) return false;
    if (connect(d_fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return true;
    if (errno != EINPROGRESS || !WaitFor(POLLOUT, NowMs() + timeout_ms)) {
        Close();
        return false;
    }
    int error = 0;
    socklen_t error_length = sizeof(error);
    // Writability merely says that the attempt is over. SO_ERROR tells whether it succeeded, for
    // example 0 or ECONNREFUSED.
    if (getsockopt(d_fd, SOL_SOCKET, SO_ERROR, &error, &error_length) != 0 || error != 0) {
        Close();
        return false;
    }
    return true;
}

bool EcpClient::WaitFor(short events, long long deadline_ms) {
    for (;;) {
        // Recomputed each round, so an interrupted poll does not extend the total wait. With
        // exactly 0 left, the socket is still polled once without blocking.
        long long left = deadline_ms - NowMs();
        if (left < 0) return false;
        pollfd p{d_fd, events, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        // Errors and hang-ups count as ready as well; the caller learns of them from its next
        // socket call.
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool EcpClient::Send(const std::string& bytes, int timeout_ms) {
    long long deadline = NowMs() + timeout_ms;
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process. A partial send just advances `done`.
        ssize_t sent = send(d_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT, deadline)) {
            continue;
        }
        return false;
    }
    return true;
}

int EcpClient::ReceiveSome(long long deadline_ms) {
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(d_fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            d_received.append(buffer, static_cast<size_t>(n));
            return 1;
        }
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;  // reset: the end, too
        // Reached when the socket has nothing to read, so data that has already arrived is taken
        // even after the deadline.
        if (!WaitFor(POLLIN, deadline_ms)) return -1;
    }
}

std::optional<std::string> EcpClient::ReadReply(int timeout_ms) {
    long long deadline = NowMs() + timeout_ms;
    size_t line_start = 0;
    std::string reply;
    for (;;) {
        size_t newline;
        while ((newline = d_received.find('\n', line_start)) != std::string::npos) {
            std::string line = d_received.substr(line_start, newline - line_start);
            line_start = newline + 1;
            if (line == ".") {
                // Bytes are consumed only with a complete reply. From "a\n..b\n.\nnext" this
                // returns "a\n.b\n" and keeps "next"; after a timeout the partial reply stays
                // buffered, and a later call parses it again from its start.
                d_received.erase(0, line_start);
                return reply;
            }
            reply += (line.starts_with(".") ? line.substr(1) : line) + "\n";
        }
        if (d_fd < 0 || ReceiveSome(deadline) <= 0) return std::nullopt;
    }
}

std::optional<std::string> EcpClient::Command(const std::string& line, int timeout_ms) {
    // Sending and reading each get the full timeout, so a command can take up to twice
    // `timeout_ms`.
    if (!Send(line + "\n", timeout_ms)) return std::nullopt;
    return ReadReply(timeout_ms);
}

std::optional<std::string> EcpClient::ReadUntilClosed(int timeout_ms) {
    long long deadline = NowMs() + timeout_ms;
    for (;;) {
        int result = d_fd < 0 ? 0 : ReceiveSome(deadline);
        if (result < 0) return std::nullopt;
        if (result == 0) {
            std::string everything;
            // This includes bytes an earlier ReadReply left behind. On a timeout they stay in
            // d_received instead.
            everything.swap(d_received);
            return everything;
        }
    }
}

void EcpClient::ShutdownWrite() {
    if (d_fd >= 0) shutdown(d_fd, SHUT_WR);
}

int EcpClient::ReceiveBufferBytes() const {
    int size = 0;
    socklen_t length = sizeof(size);
    if (d_fd < 0 || getsockopt(d_fd, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
    return size;
}
