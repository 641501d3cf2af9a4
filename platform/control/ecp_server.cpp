#include "platform/control/ecp_server.h"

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

#include "diag/log.h"
#include "platform/control/ecp_client_connection.h"
#include "platform/control/ecp_reply_framing.h"
#include "platform/control/ecp_reply_mailbox.h"

namespace {

using Clock = EcpClientConnection::Clock;

constexpr const char* TOO_MANY_CLIENTS = "error: too many clients";
// Reads of what a client turned away at once has sent, before it is closed.
constexpr int REFUSAL_READS = 4;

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
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

// Turns a client away without keeping it: what it has sent is read (so
// closing does not reset the connection under the reply), the error reply
// goes into the socket's empty send buffer, and the socket is closed.
void RefuseAtOnce(int fd) {
    char discard[4096];
    for (int reads = 0; reads < REFUSAL_READS && recv(fd, discard, sizeof(discard), 0) > 0;
         ++reads) {
    }
    std::string reply = FrameEcpReply(TOO_MANY_CLIENTS);
    (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    close(fd);
}

}  // namespace

struct EcpServer::Impl {
    EcpConfig config;
    Handler handler;
    int listen_fd = -1;
    uint16_t port = 0;
    std::shared_ptr<EcpReplyMailbox> mailbox;
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Touched by the I/O thread only, once it runs.
    std::map<uint64_t, std::unique_ptr<EcpClientConnection>> clients;
    // Clients waiting for a place, by id (so in order of arrival), with the
    // time at which they are turned away; their input is read but not taken.
    std::map<uint64_t, Clock::time_point> waiting;
    uint64_t next_client_id = 1;
    Clock::time_point accept_paused_until{};

    bool ConfigIsSound() const;
    bool Listen();
    void Loop();
    void AcceptAll(Clock::time_point now);
    // Finds a newcomer its place: served at once, waiting, or turned away.
    void Place(std::unique_ptr<EcpClientConnection> client, Clock::time_point now);
    // Gives places to waiting clients in order of arrival, evicting the
    // client silent longest when it has been silent long enough, and turns
    // away those whose wait is over.
    void AdmitWaiting(Clock::time_point now);
    // The served client silent longest that awaits no reply, or null.
    EcpClientConnection* LongestSilent() const;
    // Served clients awaiting no reply: the places a newcomer may yet take.
    size_t EvictableCount() const;
    bool IsWaiting(uint64_t id) const { return waiting.count(id) != 0; }
    // When waiting next changes (a waiting client's time is up, or the client
    // silent longest becomes evictable); Clock::time_point::max() if never.
    Clock::time_point WaitingDeadline() const;
    void DeliverReplies(Clock::time_point now);
    // Dispatches the client's next line when its turn has come.
    void Serve(uint64_t id, EcpClientConnection& client, Clock::time_point now);
    // Clients in the places served (not waiting, not being turned away).
    size_t ServingCount() const;
    // Clients served plus those waiting or being turned away; beyond it a
    // newcomer gets its error and is closed at once.
    size_t MaxConnections() const { return static_cast<size_t>(config.max_clients) * 2; }
    std::chrono::milliseconds EvictAfter() const {
        return std::chrono::milliseconds(config.evict_after_ms);
    }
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
    if (impl.listen_fd >= 0) {
        LIRAVA_LOG(control_domain, LOG_ALWAYS, "Control channel: already started\n");
        return false;
    }
    if (!impl.ConfigIsSound()) return false;
    impl.mailbox = EcpReplyMailbox::Create();
    if (!impl.mailbox || !impl.Listen()) return false;
    try {
        impl.thread = std::thread([&impl] { impl.Loop(); });
    } catch (const std::system_error& error) {
        LIRAVA_LOG(control_domain, LOG_ALWAYS, "Control channel: cannot start its thread: %s\n",
                   error.what());
        close(impl.listen_fd);
        impl.listen_fd = -1;
        impl.port = 0;
        return false;
    }
    return true;
}

bool EcpServer::Impl::ConfigIsSound() const {
    if (config.max_line_bytes > 0 && config.max_clients > 0 && config.idle_timeout_ms > 0 &&
        config.evict_after_ms > 0) {
        return true;
    }
    LIRAVA_LOG(control_domain, LOG_ALWAYS,
               "Control channel: line limit, client limit, idle timeout and eviction delay must be "
               "positive\n");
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
        LIRAVA_LOG(control_domain, LOG_ALWAYS,
                   "Control channel: cannot listen on %s: not an IPv4 or IPv6 address\n",
                   endpoint.c_str());
        return false;
    }
    int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), address_length) != 0 ||
        listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_length) != 0) {
        LIRAVA_LOG(control_domain, LOG_ALWAYS, "Control channel: cannot listen on %s: %s\n",
                   endpoint.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    listen_fd = fd;
    port = ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return true;
}

void EcpServer::Impl::Loop() {
    std::vector<pollfd> polled;
    std::vector<uint64_t> polled_ids;
    while (!stopping) {
        Clock::time_point now = Clock::now();
        bool paused = now < accept_paused_until;
        Clock::time_point deadline = paused ? accept_paused_until : Clock::time_point::max();
        deadline = std::min(deadline, WaitingDeadline());
        polled.clear();
        polled_ids.clear();
        polled.push_back({mailbox->wake_fd(), POLLIN, 0});
        polled.push_back({paused ? -1 : listen_fd, POLLIN, 0});  // poll skips a negative fd
        for (const auto& [id, client] : clients) {
            polled.push_back({client->fd(), client->PollEvents(), 0});
            polled_ids.push_back(id);
            deadline = std::min(deadline, client->Deadline());
        }
        if (poll(polled.data(), polled.size(), PollTimeout(deadline, now)) < 0) {
            if (errno == EINTR) continue;
            LIRAVA_LOG(control_domain, LOG_ALWAYS,
                       "Control channel: poll failed, closing the channel: %s\n", strerror(errno));
            return;
        }
        if (stopping) return;
        now = Clock::now();
        if (polled[0].revents) DeliverReplies(now);
        for (size_t i = 0; i < polled_ids.size(); ++i) {
            auto found = clients.find(polled_ids[i]);
            short revents = polled[i + 2].revents;
            if (revents && found != clients.end()) found->second->HandleEvents(revents, now);
        }
        for (auto it = clients.begin(); it != clients.end();) {
            if (!IsWaiting(it->first)) Serve(it->first, *it->second, now);
            it->second->ExpireIfDue(now);
            if (it->second->phase() == EcpClientConnection::Phase::CLOSED) {
                waiting.erase(it->first);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
        // After the leavers are gone, so their places count as free.
        AdmitWaiting(now);
        if (polled[1].revents) AcceptAll(now);
    }
}

void EcpServer::Impl::DeliverReplies(Clock::time_point now) {
    for (EcpReplyMailbox::Delivery& delivery : mailbox->TakeAll()) {
        auto found = clients.find(delivery.client_id);
        if (found == clients.end() || !found->second->IsCommandPending()) continue;
        found->second->SetCommandPending(false);
        found->second->QueueReply(delivery.text, now);
    }
}

void EcpServer::Impl::AcceptAll(Clock::time_point now) {
    for (;;) {
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            LIRAVA_LOG(control_domain, LOG_ALWAYS, "Control channel: cannot accept a client: %s\n",
                       strerror(errno));
            accept_paused_until = now + ACCEPT_PAUSE;
            return;
        }
        if (clients.size() >= MaxConnections()) {
            RefuseAtOnce(fd);
            continue;
        }
        Place(std::make_unique<EcpClientConnection>(fd, ClientLimits(), now), now);
    }
}

void EcpServer::Impl::Place(std::unique_ptr<EcpClientConnection> client, Clock::time_point now) {
    uint64_t id = next_client_id++;
    if (ServingCount() >= static_cast<size_t>(config.max_clients)) {
        if (waiting.size() < EvictableCount()) {
            waiting.emplace(id, now + EvictAfter());
        } else {
            client->QueueReply(TOO_MANY_CLIENTS, now);
            client->FinishAfterReplies(now);
        }
    }
    clients.emplace(id, std::move(client));
    AdmitWaiting(now);
}

void EcpServer::Impl::AdmitWaiting(Clock::time_point now) {
    for (auto it = waiting.begin(); it != waiting.end();) {
        auto found = clients.find(it->first);
        if (found == clients.end()) {
            it = waiting.erase(it);
            continue;
        }
        bool admitted = ServingCount() < static_cast<size_t>(config.max_clients);
        if (!admitted) {
            EcpClientConnection* silent = LongestSilent();
            if (silent && now - silent->SilentSince() >= EvictAfter()) {
                char message[96];
                snprintf(message, sizeof(message),
                         "error: closed for a new client (silent for %d ms or more)",
                         config.evict_after_ms);
                silent->QueueReply(message, now);
                silent->FinishAfterReplies(now);
                admitted = true;
            }
        }
        if (admitted) {
            it = waiting.erase(it);
            Serve(found->first, *found->second, now);
            continue;
        }
        // Later arrivals wait longer: none of them is due either.
        if (now < it->second) return;
        found->second->QueueReply(TOO_MANY_CLIENTS, now);
        found->second->FinishAfterReplies(now);
        it = waiting.erase(it);
    }
}

EcpClientConnection* EcpServer::Impl::LongestSilent() const {
    EcpClientConnection* longest = nullptr;
    for (const auto& [id, client] : clients) {
        if (client->phase() != EcpClientConnection::Phase::SERVING || IsWaiting(id) ||
            client->IsCommandPending()) {
            continue;
        }
        if (!longest || client->SilentSince() < longest->SilentSince()) longest = client.get();
    }
    return longest;
}

size_t EcpServer::Impl::EvictableCount() const {
    size_t count = 0;
    for (const auto& [id, client] : clients) {
        if (client->phase() == EcpClientConnection::Phase::SERVING && !IsWaiting(id) &&
            !client->IsCommandPending()) {
            ++count;
        }
    }
    return count;
}

Clock::time_point EcpServer::Impl::WaitingDeadline() const {
    if (waiting.empty()) return Clock::time_point::max();
    Clock::time_point deadline = waiting.begin()->second;
    if (const EcpClientConnection* silent = LongestSilent()) {
        deadline = std::min(deadline, silent->SilentSince() + EvictAfter());
    }
    return deadline;
}

void EcpServer::Impl::Serve(uint64_t id, EcpClientConnection& client, Clock::time_point now) {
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
                client.FinishAfterReplies(now);
                return;
            }
            case EcpClientConnection::Take::HAS_NUL:
                client.QueueReply("error: line contains a NUL byte", now);
                break;
            case EcpClientConnection::Take::LINE:
                client.SetCommandPending(true);
                handler(line, MakeEcpReply(mailbox, id));
                return;
        }
    }
}

size_t EcpServer::Impl::ServingCount() const {
    size_t serving = 0;
    for (const auto& [id, client] : clients) {
        if (client->phase() == EcpClientConnection::Phase::SERVING && !IsWaiting(id)) ++serving;
    }
    return serving;
}
