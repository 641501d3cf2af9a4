/*
 * Serves a line-based text protocol over TCP from one I/O thread that polls all the sockets. Start
 * checks the config, creates the mailbox and listens before it starts the thread, which from then
 * on is the one to touch the clients. A complete line goes to the handler together with a reply
 * object made from the mailbox and the client's id. DeliverReplies later takes the answers from
 * the mailbox and queues each on its client's connection.
 */
#include "platform/ecp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ecp_client_connection.h"
#include "platform/ecp_reply_mailbox.h"

namespace {

using Clock = EcpClientConnection::Clock;

// How long accepting pauses after the system refused a new connection (for
// instance when out of descriptors), instead of retrying in a tight loop.
constexpr std::chrono::milliseconds ACCEPT_PAUSE{500};

// "ADDR:PORT", with an IPv6 address in brackets.
std::string DescribeEndpoint(const std::string& address, uint16_t port) {
    bool ipv6 = address.find(':') != std::string::npos;
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

// poll's timeout for `deadline`: -1 for none, else milliseconds rounded up.
int PollTimeout(Clock::time_point deadline, Clock::time_point now) {
    if (deadline == Clock::time_point::max()) return -1;
    if (deadline <= now) return 0;
    // Rounded down, a wait below one millisecond would become 0 and poll would return at once,
    // over and over, until the deadline.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

}  // namespace

struct EcpServer::Impl {
    EcpConfig config;
    Handler handler;
    int listen_fd = -1;
    uint16_t port = 0;
    std::shared_ptr<EcpReplyMailbox> mailbox;
    // Set by the destructor's thread and read by the I/O thread, hence atomic.
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Touched by the I/O thread only, once it runs.
    std::map<uint64_t, std::unique_ptr<EcpClientConnection>> clients;
    // Ids only count up, unlike descriptor numbers, which the system reuses, so a late reply
    // cannot reach a newer client.
    uint64_t next_client_id = 1;
    Clock::time_point accept_paused_until{};

    bool ConfigIsSound() const;
    bool Listen();
    void Loop();
    void AcceptAll(Clock::time_point now);
    void DeliverReplies(Clock::time_point now);
    // Dispatches the client's next line when its turn has come.
    void Serve(uint64_t id, EcpClientConnection& client, Clock::time_point now);
    size_t ServingCount() const;
    // Clients served plus those being turned away.
    size_t MaxConnections() const { return static_cast<size_t>(config.max_clients) * 2; }
    EcpClientConnection::Limits ClientLimits() const {
        return {config.max_line_bytes, std::chrono::milliseconds(config.idle_timeout_ms)};
    }
};

EcpServer::EcpServer(EcpConfig config, Handler handler) : d_impl(std::make_unique<Impl>()) {
    d_impl->config = std::move(config);
    d_impl->handler = std::move(handler);
}

EcpServer::~EcpServer() {
    if (d_impl->thread.joinable()) {
        // The flag must be set before the wake, or the loop could wake, see nothing to stop for
        // and sleep again. Only after the join may this thread touch the clients.
        d_impl->stopping = true;
        d_impl->mailbox->Wake();
        d_impl->thread.join();
    }
    d_impl->clients.clear();
    if (d_impl->listen_fd >= 0) close(d_impl->listen_fd);
}

uint16_t EcpServer::GetPort() const {
    return d_impl->port;
}

bool EcpServer::Start() {
    Impl& impl = *d_impl;
    // listen_fd marks a started server. The failure paths below leave it at -1 or set it back, so
    // Start can be called again after a failure.
    if (impl.listen_fd >= 0) {
        printf("Control channel: already started\n");
        return false;
    }
    if (!impl.ConfigIsSound()) return false;
    impl.mailbox = EcpReplyMailbox::Create();
    if (!impl.mailbox || !impl.Listen()) return false;
    try {
        // The thread refers to the Impl by address; this holds because the destructor joins the
        // thread before the Impl is freed.
        impl.thread = std::thread([&impl] { impl.Loop(); });
    } catch (const std::system_error& error) {
        printf("Control channel: cannot start its thread: %s\n", error.what());
        close(impl.listen_fd);
        impl.listen_fd = -1;
        impl.port = 0;
        return false;
    }
    return true;
}

bool EcpServer::Impl::ConfigIsSound() const {
    if (config.max_line_bytes > 0 && config.max_clients > 0 && config.idle_timeout_ms > 0) {
        return true;
    }
    printf("Control channel: line limit, client limit and idle timeout must be positive\n");
    return false;
}

bool EcpServer::Impl::Listen() {
    sockaddr_storage address{};
    socklen_t address_length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    const std::string endpoint = DescribeEndpoint(config.bind_address, config.port);
    if (inet_pton(AF_INET, config.bind_address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(config.port);
        address_length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, config.bind_address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(config.port);
        address_length = sizeof(sockaddr_in6);
    } else {
        printf("Control channel: cannot listen on %s: not an IPv4 or IPv6 address\n",
               endpoint.c_str());
        return false;
    }
    int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    // SO_REUSEADDR lets a restarted process bind the port while connections of the former one
    // linger in TIME_WAIT.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), address_length) != 0 ||
        listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_length) != 0) {
        printf("Control channel: cannot listen on %s: %s\n", endpoint.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    listen_fd = fd;
    // Read back from getsockname because a configured port of 0 makes the kernel choose one.
    port = ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return true;
}

void EcpServer::Impl::Loop() {
    std::vector<pollfd> polled;
    std::vector<uint64_t> polled_ids;
    while (!stopping) {
        Clock::time_point now = Clock::now();
        bool paused = now < accept_paused_until;
        // At the connection limit the listening socket is not polled at all. Newcomers wait in the
        // kernel's backlog, and their presence does not keep waking poll.
        bool accepting = !paused && clients.size() < MaxConnections();
        Clock::time_point deadline = paused ? accept_paused_until : Clock::time_point::max();
        polled.clear();
        polled_ids.clear();
        // Slots 0 and 1 are fixed, and the clients follow in the order of polled_ids, so client i
        // is at polled[i + 2]. Both vectors must be filled in step.
        polled.push_back({mailbox->wake_fd(), POLLIN, 0});
        polled.push_back({accepting ? listen_fd : -1, POLLIN, 0});  // poll skips a negative fd
        for (const auto& [id, client] : clients) {
            polled.push_back({client->fd(), client->PollEvents(), 0});
            polled_ids.push_back(id);
            deadline = std::min(deadline, client->Deadline());
        }
        if (poll(polled.data(), polled.size(), PollTimeout(deadline, now)) < 0) {
            // Starting the pass again computes the timeout from a fresh clock reading, so signals
            // cannot stretch a deadline.
            if (errno == EINTR) continue;
            printf("Control channel: poll failed, closing the channel: %s\n", strerror(errno));
            fflush(stdout);
            // The thread ends here but stays joinable, so the destructor still joins it and closes
            // the listening socket.
            return;
        }
        if (stopping) return;
        now = Clock::now();
        // Replies go first, so that a client whose command has just been answered can have its
        // next line served in this same pass.
        if (polled[0].revents) DeliverReplies(now);
        for (size_t i = 0; i < polled_ids.size(); ++i) {
            auto found = clients.find(polled_ids[i]);
            short revents = polled[i + 2].revents;
            if (revents && found != clients.end()) found->second->HandleEvents(revents, now);
        }
        for (auto it = clients.begin(); it != clients.end();) {
            // Serves every client, not only those with socket events: a delivered reply can make
            // an already buffered line ready without any new bytes arriving.
            Serve(it->first, *it->second, now);
            it->second->ExpireIfDue(now);
            if (it->second->phase() == EcpClientConnection::Phase::CLOSED) {
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
        // After the leavers are gone, so their places count as free.
        if (polled[1].revents) AcceptAll(now);
    }
}

void EcpServer::Impl::DeliverReplies(Clock::time_point now) {
    for (EcpReplyMailbox::Delivery& delivery : mailbox->TakeAll()) {
        auto found = clients.find(delivery.client_id);
        // A reply is dropped when its client has gone or has no command waiting for one.
        if (found == clients.end() || !found->second->IsCommandPending()) continue;
        found->second->SetCommandPending(false);
        found->second->QueueReply(delivery.text, now);
    }
}

void EcpServer::Impl::AcceptAll(Clock::time_point now) {
    // One readiness event can stand for several waiting connections, so accepting goes on until
    // the queue is empty or the limit is reached.
    while (clients.size() < MaxConnections()) {
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // ECONNABORTED concerns one peer that gave up before it was accepted; the next in the
            // queue may be fine.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            printf("Control channel: cannot accept a client: %s\n", strerror(errno));
            fflush(stdout);
            // The refused connection keeps the listening socket readable, so Loop leaves that
            // socket out of poll until this time, which also bounds poll's timeout.
            accept_paused_until = now + ACCEPT_PAUSE;
            return;
        }
        auto client = std::make_unique<EcpClientConnection>(fd, ClientLimits(), now);
        // The newcomer is not in the map yet, so it is not counted. With max_clients 4, a client
        // that comes while 4 are served gets the error line, and at most 8 connections are held in
        // all.
        if (ServingCount() >= static_cast<size_t>(config.max_clients)) {
            client->QueueReply("error: too many clients", now);
            client->FinishAfterReplies(now);
        }
        clients.emplace(next_client_id++, std::move(client));
    }
}

void EcpServer::Impl::Serve(uint64_t id, EcpClientConnection& client, Clock::time_point now) {
    // Only a line with a NUL byte leads to another round, since its error is answered here; the
    // other outcomes return. A client thus has at most one command with the handler at a time.
    while (client.ReadyForCommand()) {
        std::string line;
        switch (client.TakeLine(line, now)) {
            case EcpClientConnection::Take::NOTHING:
                if (client.HasSentEverything()) client.FinishAfterReplies(now);
                return;
            case EcpClientConnection::Take::TOO_LONG: {
                std::string message = "error: line too long (limit " +
                                      std::to_string(config.max_line_bytes) + " bytes)";
                client.QueueReply(message, now);
                // The connection ends after this reply, so the remainder of the long line is not
                // taken for a command.
                client.FinishAfterReplies(now);
                return;
            }
            case EcpClientConnection::Take::HAS_NUL:
                client.QueueReply("error: line contains a NUL byte", now);
                break;
            case EcpClientConnection::Take::LINE:
                // DeliverReplies accepts a reply only while this flag is set. The handler runs on
                // the I/O thread, so all clients wait until it returns; slow work should be
                // answered later through the reply object.
                client.SetCommandPending(true);
                handler(line, MakeEcpReply(mailbox, id));
                return;
        }
    }
}

size_t EcpServer::Impl::ServingCount() const {
    size_t serving = 0;
    for (const auto& entry : clients) {
        // Connections being turned away are in another phase, so they do not use up the places of
        // served clients.
        if (entry.second->phase() == EcpClientConnection::Phase::SERVING) ++serving;
    }
    return serving;
}
