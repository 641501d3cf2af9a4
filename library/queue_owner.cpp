#include "library/queue_owner.h"

#include <cstdlib>

void delete_queues_and_records(const std::vector<LiravaQueue*>& queues) {
    // Nodes are freed before the records go, and no queue's deletion reads a
    // record, so each queue takes its records along whatever the order.
    for (LiravaQueue* queue : queues) delete queue;
}

LiravaQueueOwner::~LiravaQueueOwner() {
    release();
}

LiravaQueue* LiravaQueueOwner::add(const char* name, unsigned long mode) {
    d_queues.push_back(std::make_unique<LiravaQueue>(name, mode));
    return d_queues.back().get();
}

void LiravaQueueOwner::release() {
    std::vector<LiravaQueue*> queues;
    for (auto& queue : d_queues) queues.push_back(queue.release());
    d_queues.clear();
    delete_queues_and_records(queues);
}
