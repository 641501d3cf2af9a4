#pragma once
// A control-channel client for tests: connects over TCP, sends command lines
// or raw bytes, and reads framed replies, every step with a timeout.

#include <cstdint>
#include <optional>
#include <string>

class EcpClient {
  public:
    // Generous limits that only catch hangs.
    static constexpr int TIMEOUT_MS = 20000;

    EcpClient() = default;
    // Closes the connection.
    ~EcpClient();
    EcpClient(const EcpClient&) = delete;
    EcpClient& operator=(const EcpClient&) = delete;

    // Connects to `host` (an IPv4 or IPv6 literal) at `port`; false when that
    // fails within `timeout_ms`.
    bool Connect(uint16_t port, const std::string& host = "127.0.0.1", int timeout_ms = TIMEOUT_MS);
    // Sends `bytes` as they are; false on an error or when the server takes
    // them too slowly.
    bool Send(const std::string& bytes, int timeout_ms = TIMEOUT_MS);
    bool SendLine(const std::string& line) { return Send(line + "\n"); }
    // Reads one reply: its lines, each ended by "\n", with dot-stuffing
    // undone and the closing "." line removed. Nullopt when the connection
    // ends or `timeout_ms` passes before the reply is complete.
    std::optional<std::string> ReadReply(int timeout_ms = TIMEOUT_MS);
    // SendLine then ReadReply.
    std::optional<std::string> Command(const std::string& line, int timeout_ms = TIMEOUT_MS);
    // Reads everything until the server closes the connection (EOF or reset);
    // nullopt when it stays open for `timeout_ms`.
    std::optional<std::string> ReadUntilClosed(int timeout_ms = TIMEOUT_MS);
    // Ends our sending side (the server sees EOF); replies can still be read.
    void ShutdownWrite();
    void Close();
    // The socket's receive buffer size (SO_RCVBUF), 0 when unconnected.
    int ReceiveBufferBytes() const;

  private:
    // Waits for `events` on the socket until `deadline_ms` (a steady-clock
    // time in milliseconds); false on timeout.
    bool WaitFor(short events, long long deadline_ms);
    // Receives into d_received; 1 with data, 0 at the end of the connection,
    // -1 on timeout.
    int ReceiveSome(long long deadline_ms);

    int d_fd = -1;
    std::string d_received;  // bytes read but not yet returned
};
