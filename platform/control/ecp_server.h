#pragma once
// The framework's external control channel: a TCP server on its own I/O
// thread. Each complete line a client sends is handed to the handler; the
// reply the handler completes is framed and written back before the client's
// next line is taken, so one connection carries any number of commands.
//
// Framing of a reply: the reply text, with a newline added when it does not end
// in one, every line that begins with "." given one more "." in front, and then
// a line holding a single "." that ends the reply (as SMTP does).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct EcpConfig {
    std::string bind_address = "127.0.0.1";
    uint16_t port = 0;             // 0 picks a free port
    size_t max_line_bytes = 8192;  // longer lines: error reply, connection closed
    int max_clients = 16;          // clients served at once (see below for the rest)
    int idle_timeout_ms = 60000;   // a client silent this long is closed
    // With every place taken, a new client waits at most this long for one:
    // it takes the place of the client silent longest once that one has been
    // silent this long, or of any client that leaves meanwhile; when no place
    // comes, or none can come (every client awaits a reply, or as many
    // newcomers already wait as there are silent clients), it gets an error
    // reply and the connection is closed.
    int evict_after_ms = 5000;
};

class EcpServer {
  public:
    // Completes one command with its reply; callable once (later calls are
    // ignored), from any thread, also after the client or the server has gone.
    // A command whose Reply is destroyed uncalled is answered with an error.
    using Reply = std::function<void(const std::string& reply)>;
    // Receives one command line (without its newline) on the I/O thread.
    using Handler = std::function<void(const std::string& line, Reply reply)>;

    EcpServer(EcpConfig config, Handler handler);
    // Stops the I/O thread and closes every connection.
    ~EcpServer();

    // Binds, listens and starts the I/O thread. Returns false with a message
    // on standard output when the address cannot be used.
    bool Start();
    // The port actually bound (useful when the configured port was 0); 0 before Start.
    uint16_t GetPort() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_impl;
};

// Reads CASCADE_ECP_PORT, CASCADE_ECP_BIND, CASCADE_ECP_IDLE_MS and
// CASCADE_ECP_EVICT_MS over the defaults. A malformed value is reported and the default kept.
EcpConfig EcpConfigFromEnvironment();

// The port used when CASCADE_ECP_PORT is not set.
constexpr uint16_t DEFAULT_ECP_PORT = 7320;
