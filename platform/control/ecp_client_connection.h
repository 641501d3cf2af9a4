#pragma once
// One client of the control channel, used by the I/O thread only: its socket,
// the bytes received but not yet taken as lines, the framed replies not yet
// sent, and where it stands between connecting and closing.

#include <chrono>
#include <cstddef>
#include <string>

class EcpClientConnection {
  public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        size_t max_line_bytes;           // longer lines are refused
        std::chrono::milliseconds idle;  // silence allowed while no command is pending
    };

    enum class Phase {
        SERVING,   // lines are taken and answered
        FLUSHING,  // no further commands; the replies queued are still sent
        DRAINING,  // replies sent and our side shut down; input is read and dropped
                   // until the client closes, so closing cannot reset the
                   // connection under a reply it has not read yet
        CLOSED,    // done; the server forgets the connection
    };

    enum class Take {
        NOTHING,   // no complete line yet
        LINE,      // `line` holds one command line
        TOO_LONG,  // a line beyond max_line_bytes; nothing was taken
        HAS_NUL,   // a line holding a NUL byte was taken and dropped
    };

    // Takes ownership of the connected non-blocking socket `fd`.
    EcpClientConnection(int fd, Limits limits, Clock::time_point now);
    // Closes the socket.
    ~EcpClientConnection();
    EcpClientConnection(const EcpClientConnection&) = delete;
    EcpClientConnection& operator=(const EcpClientConnection&) = delete;

    // The events to poll for; 0 while there is nothing to wait for.
    short PollEvents() const;
    // Acts on poll's result: reads, sends, or closes on a hang-up or error.
    void HandleEvents(short revents, Clock::time_point now);

    // Takes the next line, without its "\n" and a "\r" before it. Once the
    // client has stopped sending, the bytes after the last "\n" form a line.
    // Only while serving; NOTHING otherwise.
    Take TakeLine(std::string& line, Clock::time_point now);
    // Frames `text` and sends as much as the socket takes now.
    void QueueReply(const std::string& text, Clock::time_point now);
    // Stops taking commands: the replies queued are sent, then it closes.
    void FinishAfterReplies(Clock::time_point now);

    // A command is pending between its dispatch and its reply; no further line
    // is taken and the idle clock stops meanwhile.
    void SetCommandPending(bool pending) { d_command_pending = pending; }
    bool IsCommandPending() const { return d_command_pending; }
    // True when the next line may be dispatched: serving, no command pending,
    // and the replies already queued not too far behind.
    bool ReadyForCommand() const;
    // True when the client has stopped sending (EOF) and every line it sent is taken.
    bool HasSentEverything() const;

    // When the connection's idle or drain time runs out; Clock::time_point::max() if never.
    Clock::time_point Deadline() const;
    // Acts on a passed deadline: an idle client gets an error reply and is
    // finished; a flushing or draining one is closed.
    void ExpireIfDue(Clock::time_point now);

    // When the client last made progress (a line taken, a reply queued or
    // bytes sent): bytes that complete no line do not count, so a client
    // trickling a line in is as silent as one sending nothing.
    Clock::time_point SilentSince() const { return d_last_progress; }
    Phase phase() const { return d_phase; }
    int fd() const { return d_fd; }

    // Unsent reply bytes from which no further command is dispatched. With
    // reading stopped at a fixed input size too, a client that does not read
    // its replies holds at most this much plus one reply, and makes no
    // progress, so the idle timeout ends it.
    static constexpr size_t DISPATCH_HIGH_WATER = 64 * 1024;
    // How long a finished connection waits for the client to close its side.
    static constexpr std::chrono::milliseconds DRAIN_TIME{2000};

  private:
    size_t InputCapacity() const;
    size_t PendingInput() const { return d_input.size() - d_input_start; }
    size_t UnsentOutput() const { return d_output.size() - d_output_start; }
    void Receive();
    void Send(Clock::time_point now);
    // Moves on from FLUSHING once everything is sent.
    void AfterSend(Clock::time_point now);
    // Gives up on the client at once.
    void Abandon() { d_phase = Phase::CLOSED; }

    int d_fd;
    Limits d_limits;
    Phase d_phase = Phase::SERVING;
    bool d_command_pending = false;
    bool d_input_ended = false;  // the client sent EOF
    std::string d_input;         // bytes from d_input_start on are not taken yet
    size_t d_input_start = 0;
    std::string d_output;  // bytes from d_output_start on are not sent yet
    size_t d_output_start = 0;
    Clock::time_point d_last_progress;  // last line taken, reply queued or bytes sent
    Clock::time_point d_drain_until;
};
