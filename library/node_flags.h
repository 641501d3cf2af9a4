#pragma once
// Atomic access to a node's flags. The player thread marks entries playing and
// played without a queue lock while other threads change NODE_QUEUED and
// NODE_FIRST_CHILD on the same words under a queue lock; every access to the
// flags of a node that is in a tree goes through these, so no update is lost
// and no reader sees a torn word.

#include <atomic>
#include <cstdint>

#include "library/queue.h"

// The node's flags as they are now.
inline uint32_t node_flags_load(const _object* node) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(node->flags)).load();
}

inline void node_flags_set(_object* node, uint32_t bits) {
    std::atomic_ref<uint32_t>(node->flags).fetch_or(bits);
}

inline void node_flags_clear(_object* node, uint32_t bits) {
    std::atomic_ref<uint32_t>(node->flags).fetch_and(~bits);
}

inline bool node_has(const _object* node, uint32_t bits) {
    return (node_flags_load(node) & bits) != 0;
}
