/*
 * Runs one client's socket as a small state machine driven by poll. HandleEvents fills the input
 * buffer through Receive and empties the output buffer through Send; TakeLine cuts command lines
 * from the input, and QueueReply appends framed replies and tries to send them at once.
 * FinishAfterReplies moves SERVING to FLUSHING, AfterSend goes on to DRAINING, and Abandon jumps
 * to CLOSED from any phase. Both buffers keep a start offset, so consumed bytes can stay in front
 * for a while.
 */
#include "platform/control/ecp_client_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/control/ecp_reply_framing.h"

namespace {

constexpr size_t READ_CHUNK_BYTES = 16 * 1024;
// Reads per wake-up, so one busy client cannot hold up the others.
constexpr int MAX_READS_PER_EVENT = 8;
// Input held beyond the longest line, for commands sent ahead of their turn.
constexpr size_t LOOKAHEAD_BYTES = 64 * 1024;

}  // namespace

EcpClientConnection::EcpClientConnection(int fd, Limits limits, Clock::time_point now)
    : d_fd(fd), d_limits(limits), d_last_progress(now) {}

EcpClientConnection::~EcpClientConnection() {
    close(d_fd);
}

size_t EcpClientConnection::InputCapacity() const {
    // Room for a whole line of the maximum length with "\r\n", so an over-long
    // line is always recognised as one.
    return std::max(LOOKAHEAD_BYTES, d_limits.max_line_bytes + 2);
}

short EcpClientConnection::PollEvents() const {
    short events = 0;
    switch (d_phase) {
        case Phase::SERVING:
            // A full input buffer stops the polling for input, so the unread bytes wait in the
            // socket until lines are taken.
            if (!d_input_ended && PendingInput() < InputCapacity()) events |= POLLIN;
            if (UnsentOutput() > 0) events |= POLLOUT;
            break;
        case Phase::FLUSHING:
            if (UnsentOutput() > 0) events |= POLLOUT;
            break;
        case Phase::DRAINING: events |= POLLIN; break;
        case Phase::CLOSED: break;
    }
    return events;
}

void EcpClientConnection::HandleEvents(short revents, Clock::time_point now) {
    if (revents & POLLNVAL) {
        Abandon();
        return;
    }
    // The events are worked out before Receive runs, because reading can change the phase; the
    // later checks look at the phase again.
    short wanted = PollEvents();
    bool broken = (revents & (POLLERR | POLLHUP)) != 0;
    // On a hang-up or error, recv and send report what happened.
    if ((wanted & POLLIN) && ((revents & POLLIN) || broken)) Receive();
    if (d_phase != Phase::CLOSED && (wanted & POLLOUT) && ((revents & POLLOUT) || broken)) {
        Send(now);
    }
    // Nothing asked of a socket that hung up: no reply can reach the client.
    if (d_phase != Phase::CLOSED && broken && !(wanted & (POLLIN | POLLOUT))) Abandon();
}

void EcpClientConnection::Receive() {
    char chunk[READ_CHUNK_BYTES];
    for (int reads = 0; reads < MAX_READS_PER_EVENT; ++reads) {
        bool draining = d_phase == Phase::DRAINING;
        if (!draining && PendingInput() >= InputCapacity()) return;
        // The read is cut to the room left, so untaken input never exceeds InputCapacity.
        size_t room =
            draining ? sizeof(chunk) : std::min(sizeof(chunk), InputCapacity() - PendingInput());
        ssize_t received = recv(d_fd, chunk, room, 0);
        if (received > 0) {
            if (draining) continue;
            // Taken lines are dropped from the front now and then, not on every read.
            if (d_input_start > 0 && d_input_start >= PendingInput()) {
                d_input.erase(0, d_input_start);
                d_input_start = 0;
            }
            d_input.append(chunk, static_cast<size_t>(received));
            continue;
        }
        if (received == 0) {
            // EOF ends only the client's sending: lines already received are still served and
            // answered. While draining it is the awaited end.
            d_input_ended = true;
            if (draining) Abandon();
            return;
        }
        // An interrupted read still uses up one of the reads allowed per event.
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) Abandon();
        return;
    }
}

EcpClientConnection::Take EcpClientConnection::TakeLine(std::string& line, Clock::time_point now) {
    if (d_phase != Phase::SERVING) return Take::NOTHING;
    const char* begin = d_input.data() + d_input_start;
    size_t available = PendingInput();
    const void* newline = available ? memchr(begin, '\n', available) : nullptr;
    size_t length = 0;
    size_t consumed = 0;
    if (newline) {
        length = static_cast<size_t>(static_cast<const char*>(newline) - begin);
        consumed = length + 1;
    } else if (d_input_ended && available > 0) {
        // After EOF no newline can follow, so the remaining bytes are taken as the last line.
        length = available;
        consumed = available;
    } else {
        // One byte beyond the limit may still be the "\r" of a "\r\n".
        return available > d_limits.max_line_bytes + 1 ? Take::TOO_LONG : Take::NOTHING;
    }
    if (length > 0 && begin[length - 1] == '\r') --length;
    // With a limit of 10, ten characters plus "\r\n" pass, since the "\r" is already off. Nothing
    // is consumed on TOO_LONG, so another call would give the same answer.
    if (length > d_limits.max_line_bytes) return Take::TOO_LONG;
    bool has_nul = length > 0 && memchr(begin, '\0', length) != nullptr;
    // A line with a NUL leaves `line` untouched but is consumed below, so the next call moves on.
    if (!has_nul) line.assign(begin, length);
    d_input_start += consumed;
    d_last_progress = now;
    return has_nul ? Take::HAS_NUL : Take::LINE;
}

void EcpClientConnection::QueueReply(const std::string& text, Clock::time_point now) {
    if (d_phase != Phase::SERVING && d_phase != Phase::FLUSHING) return;
    // Sent bytes are erased only once they are at least as many as the unsent ones, so an erase
    // never moves more bytes than it removes.
    if (d_output_start > 0 && d_output_start >= UnsentOutput()) {
        d_output.erase(0, d_output_start);
        d_output_start = 0;
    }
    d_output += FrameEcpReply(text);
    d_last_progress = now;
    Send(now);
}

void EcpClientConnection::Send(Clock::time_point now) {
    while (UnsentOutput() > 0) {
        // MSG_NOSIGNAL makes a closed peer show up as an error here instead of raising SIGPIPE.
        ssize_t sent = send(d_fd, d_output.data() + d_output_start, UnsentOutput(), MSG_NOSIGNAL);
        if (sent > 0) {
            d_output_start += static_cast<size_t>(sent);
            d_last_progress = now;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        // The socket is full: the rest stays queued, and PollEvents asks for POLLOUT.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        Abandon();
        return;
    }
    d_output.clear();
    d_output_start = 0;
    AfterSend(now);
}

void EcpClientConnection::AfterSend(Clock::time_point now) {
    if (d_phase != Phase::FLUSHING || UnsentOutput() > 0) return;
    // The client has already ended its side, so there is no close to wait for.
    if (d_input_ended) {
        Abandon();
        return;
    }
    shutdown(d_fd, SHUT_WR);
    d_phase = Phase::DRAINING;
    // The drain end is fixed once; input read while draining does not extend it.
    d_drain_until = now + DRAIN_TIME;
}

void EcpClientConnection::FinishAfterReplies(Clock::time_point now) {
    if (d_phase != Phase::SERVING) return;
    d_phase = Phase::FLUSHING;
    // Lines received but not taken are discarded, as TakeLine gives nothing after SERVING.
    d_input.clear();
    d_input_start = 0;
    d_last_progress = now;
    // With no output left no send would follow, so the move to DRAINING has to be made here.
    AfterSend(now);
}

bool EcpClientConnection::ReadyForCommand() const {
    return d_phase == Phase::SERVING && !d_command_pending && UnsentOutput() < DISPATCH_HIGH_WATER;
}

bool EcpClientConnection::HasSentEverything() const {
    return d_input_ended && PendingInput() == 0;
}

EcpClientConnection::Clock::time_point EcpClientConnection::Deadline() const {
    switch (d_phase) {
        case Phase::SERVING:
            // A pending command stops the clock; its reply sets d_last_progress again, giving the
            // client a full idle period afterwards.
            return d_command_pending ? Clock::time_point::max() : d_last_progress + d_limits.idle;
        case Phase::FLUSHING: return d_last_progress + d_limits.idle;
        case Phase::DRAINING: return d_drain_until;
        case Phase::CLOSED: break;
    }
    return Clock::time_point::max();
}

void EcpClientConnection::ExpireIfDue(Clock::time_point now) {
    if (d_phase == Phase::CLOSED || now < Deadline()) return;
    if (d_phase != Phase::SERVING) {
        Abandon();
        return;
    }
    char message[80];
    snprintf(message, sizeof(message), "error: idle timeout (limit %lld ms)",
             static_cast<long long>(d_limits.idle.count()));
    // Sending may fail and close the connection; FinishAfterReplies then does nothing, as the
    // phase is no longer SERVING.
    QueueReply(message, now);
    FinishAfterReplies(now);
}
