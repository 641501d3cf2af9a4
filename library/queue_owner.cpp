#include "library/queue_owner.h"

#include <cstdlib>

void delete_queues_and_records(const std::vector<LiravaQueue*>& queues) {
    std::vector<_obj_info*> records;
    auto collect = [](_obj_info* info, void* user) {
        static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
    };
    for (LiravaQueue* queue : queues) {
        if (!queue) continue;
        queue->enumerate_records(collect, &records);
        delete queue;
    }
    for (_obj_info* info : records) free(info);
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
