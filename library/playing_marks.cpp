#include "library/playing_marks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "library/node_flags.h"

namespace {

constexpr std::chrono::milliseconds RECHECK_INTERVAL{100};

// Leaf lock: held only to change NODE_PLAYING and to wait for it, so a clear
// cannot slip between a waiter's test and its sleep.
std::mutex g_playing_mutex;
std::condition_variable g_playing_cleared;

}  // namespace

void LiravaQueue::set_playing(_object* node) {
    if (node) node_flags_set(node, NODE_PLAYING);
}

void LiravaQueue::clear_playing(_object* node) {
    if (!node) return;
    {
        std::lock_guard<std::mutex> guard(g_playing_mutex);
        node_flags_clear(node, NODE_PLAYING);
    }
    g_playing_cleared.notify_all();
}

void LiravaQueue::finish_playing(_object* node) {
    if (!node) return;
    {
        // Both under the lock: a waiter tests the flag holding it, so it
        // never sees the entry left but not yet marked played.
        std::lock_guard<std::mutex> guard(g_playing_mutex);
        node_flags_set(node, NODE_PLAYED);
        node_flags_clear(node, NODE_PLAYING);
    }
    g_playing_cleared.notify_all();
}

void wait_until_not_playing(_object* node) {
    std::unique_lock<std::mutex> lock(g_playing_mutex);
    while (node_has(node, NODE_PLAYING)) g_playing_cleared.wait_for(lock, RECHECK_INTERVAL);
}
