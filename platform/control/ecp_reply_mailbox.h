#pragma once
// Where the control channel's replies meet its I/O thread. A reply may be
// completed on any thread, even after its client has gone or the server has
// stopped; it names its client by id, never by pointer, and wakes the I/O
// thread through an eventfd.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/control/ecp_server.h"

class EcpReplyMailbox {
  public:
    struct Delivery {
        uint64_t client_id;
        std::string text;
    };

    // Null, with a message on standard output, when no eventfd can be made.
    static std::shared_ptr<EcpReplyMailbox> Create();
    ~EcpReplyMailbox();
    EcpReplyMailbox(const EcpReplyMailbox&) = delete;
    EcpReplyMailbox& operator=(const EcpReplyMailbox&) = delete;

    // Leaves `text` for `client_id` and wakes the I/O thread; any thread.
    void Deliver(uint64_t client_id, std::string text);
    // Wakes the I/O thread without a delivery (shutdown); any thread.
    void Wake();
    // Takes every delivery in the order made and clears the wake-up; I/O thread.
    std::vector<Delivery> TakeAll();
    // Readable while deliveries or a wake-up wait; for poll().
    int wake_fd() const { return d_wake_fd; }

  private:
    explicit EcpReplyMailbox(int wake_fd) : d_wake_fd(wake_fd) {}

    const int d_wake_fd;
    std::mutex d_mutex;
    std::vector<Delivery> d_deliveries;  // guarded by d_mutex
};

// The reply for one command of client `client_id`. Only its first call counts.
// If every copy is destroyed uncalled, the client is answered with an error
// instead, so a dropped command cannot stall its connection. Once the mailbox
// is gone the reply goes nowhere.
EcpServer::Reply MakeEcpReply(std::weak_ptr<EcpReplyMailbox> mailbox, uint64_t client_id);
