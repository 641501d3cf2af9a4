#pragma once
// Ownership of song trees. A song record is shared by the nodes of every tree
// that shows it and lives in the blocks of the tree whose path hash made it,
// so trees that show each other's records go all together, in one place.

#include <memory>
#include <vector>

#include "library/queue.h"

// Deletes each of `queues` (null ones are skipped), and with them every
// record they made. No other thread may use them any more.
void delete_queues_and_records(const std::vector<LiravaQueue*>& queues);

// Owns song trees and, through them, their records.
class LiravaQueueOwner {
  public:
    LiravaQueueOwner() = default;
    // release().
    ~LiravaQueueOwner();
    LiravaQueueOwner(const LiravaQueueOwner&) = delete;
    LiravaQueueOwner& operator=(const LiravaQueueOwner&) = delete;

    // A new tree owned here (see LiravaQueue's constructor).
    LiravaQueue* add(const char* name, unsigned long mode);
    // Deletes every tree owned here and then their records; the owner is empty
    // afterwards. No other thread may use the trees any more.
    void release();

  private:
    std::vector<std::unique_ptr<LiravaQueue>> d_queues;
};
