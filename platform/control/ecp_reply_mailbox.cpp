/*
 * Carries replies from whichever thread answers a command to the thread that polls the wake-up
 * descriptor. Deliver stores a reply under the mutex and then signals the eventfd; TakeAll resets
 * the eventfd and takes the whole list. MakeEcpReply wraps this in a callable whose copies share
 * one PendingReply.
 */
#include "platform/control/ecp_reply_mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diag/log.h"

std::shared_ptr<EcpReplyMailbox> EcpReplyMailbox::Create() {
    // Non-blocking, so TakeAll returns from its read even when no wake-up is pending.
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        LIRAVA_LOG(control_domain, LOG_ALWAYS,
                   "Control channel: cannot create a wake-up descriptor: %s\n", strerror(errno));
        return nullptr;
    }
    return std::shared_ptr<EcpReplyMailbox>(new EcpReplyMailbox(fd));
}

EcpReplyMailbox::~EcpReplyMailbox() {
    close(d_wake_fd);
}

void EcpReplyMailbox::Deliver(uint64_t client_id, std::string text) {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        d_deliveries.push_back(Delivery{client_id, std::move(text)});
    }
    Wake();
}

void EcpReplyMailbox::Wake() {
    uint64_t one = 1;
    // A full counter (EAGAIN) still leaves the descriptor readable.
    while (write(d_wake_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

std::vector<EcpReplyMailbox::Delivery> EcpReplyMailbox::TakeAll() {
    uint64_t count = 0;
    // The counter is reset before the list is taken. A delivery in between leaves at worst a
    // wake-up with an empty list; the other order could clear the signal of a reply still waiting.
    while (read(d_wake_fd, &count, sizeof(count)) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> guard(d_mutex);
    std::vector<Delivery> taken;
    taken.swap(d_deliveries);
    return taken;
}

namespace {

// Shared by every copy of one Reply; answers once.
class PendingReply {
  public:
    PendingReply(std::weak_ptr<EcpReplyMailbox> mailbox, uint64_t client_id)
        : d_mailbox(std::move(mailbox)), d_client_id(client_id) {}
    // Runs when the last copy of the Reply goes, so a forgotten command still gets an answer;
    // after a real one this does nothing.
    ~PendingReply() { Answer("error: the command was dropped without a reply"); }

    void Answer(const std::string& text) {
        // The atomic exchange lets just one caller through, even when copies answer from several
        // threads.
        if (d_answered.exchange(true)) return;
        // The weak pointer lets a Reply outlive the mailbox; a late answer is then dropped.
        if (std::shared_ptr<EcpReplyMailbox> mailbox = d_mailbox.lock()) {
            mailbox->Deliver(d_client_id, text);
        }
    }

  private:
    std::weak_ptr<EcpReplyMailbox> d_mailbox;
    uint64_t d_client_id;
    std::atomic<bool> d_answered{false};
};

}  // namespace

EcpServer::Reply MakeEcpReply(std::weak_ptr<EcpReplyMailbox> mailbox, uint64_t client_id) {
    auto pending = std::make_shared<PendingReply>(std::move(mailbox), client_id);
    return [pending](const std::string& text) { pending->Answer(text); };
}
