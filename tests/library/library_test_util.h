#pragma once
// Helpers for the library tests: songs built from a few texts, the titles of
// a node's children, and a check of a tree's links.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "library/queue.h"
#include "library/queue_listener.h"

struct SongTexts {
    const char* path;
    const char* artist = nullptr;
    const char* album = nullptr;
    const char* title = nullptr;
    uint32_t track = 0;
    const char* genre = nullptr;
    const char* year = nullptr;
};

// A record of `queue` with pooled texts (a pool must be installed).
_obj_info* make_song(LiravaQueue& queue, const SongTexts& texts);

// The titles of `parent`'s children, first to last.
std::vector<std::string> child_titles(const _object* parent);

// The child of `parent` titled exactly `title`, or null.
_object* child_titled(const _object* parent, const char* title);

// The children of `parent`, first to last.
std::vector<_object*> children(const _object* parent);

// The song entries below the head in tree order (what the song list holds
// after sorting).
std::vector<_object*> entries_in_tree_order(LiravaQueue& queue);

// The song list as it is.
std::vector<_object*> song_list(LiravaQueue& queue);

// Fails the running test where a sibling list breaks the tree's rules: a
// first child has NODE_FIRST_CHILD and points back at its parent, every other
// child points at its previous sibling, menus (the head's own children) have
// no NODE_FIRST_CHILD.
void expect_links_consistent(LiravaQueue& queue);

// `count` distinct texts made from `pattern` (one %d) whose hashes share the
// same bucket of a table with `buckets` buckets.
std::vector<std::string> colliding_texts(const char* pattern, unsigned long buckets, int count);

// Frees every record of a queue when it goes, as the queue itself never does.
// Declare it after the queue, so it goes first.
class FreeRecordsAtEnd {
  public:
    explicit FreeRecordsAtEnd(LiravaQueue& queue) : d_queue(queue) {}
    ~FreeRecordsAtEnd();
    FreeRecordsAtEnd(const FreeRecordsAtEnd&) = delete;
    FreeRecordsAtEnd& operator=(const FreeRecordsAtEnd&) = delete;

  private:
    LiravaQueue& d_queue;
};

// Counts what a queue reports; answers queue_ended with `carry_on`.
class RecordingListener : public LiravaQueueListener {
  public:
    explicit RecordingListener(bool carry_on = true) : d_carry_on(carry_on) {}
    bool queue_ended(LiravaQueue*) override {
        ++ended;
        return d_carry_on;
    }
    void playing_entry_deleted(LiravaQueue*) override { ++playing_deleted; }

    std::atomic<int> ended{0};
    std::atomic<int> playing_deleted{0};

  private:
    bool d_carry_on;
};
