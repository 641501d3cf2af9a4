#pragma once
// What a queue keeps while it files many songs at once (the database load,
// LiravaQueue::begin_bulk_filing): every category made since the bulk began,
// found by its parent and title in one table instead of a search among the
// parent's children, and the parents whose children came unsorted and are
// sorted once when the bulk ends.
//
// The table answers what LiravaQueue::match's walk answers, provided every
// child of every parent it is asked about came through the bulk's own
// filing: the queue begins a bulk only on empty menus, and ends it before
// anything else changes the tree. Not thread-safe: the queue uses it under
// its d_mutex. Operations that allocate throw std::bad_alloc.

#include <cstdint>
#include <vector>

#include "library/queue.h"

class BulkFiling {
  public:
    // The child of `parent` that the walk would find for `title` (non-null,
    // whose folded_text_hash is `hash`): the first in sibling order whose
    // title equals it ignoring case; null when there is none.
    _object* find(const _object* parent, const char* title, uint32_t hash) const;
    // Asks the processor for the table slot find starts at for a title whose
    // folded_text_hash is `hash`, ahead of the lookup; nothing else.
    void prefetch(const _object* parent, uint32_t hash) const;
    // Notes `category`, just made a child of `parent`, as match's walk would
    // find it once the list is sorted: the first of its title, whose
    // folded_text_hash is `hash`.
    void add_category(const _object* parent, _object* category, uint32_t hash);
    // Notes that `parent` received its first child unsorted.
    void add_parent(_object* parent) { d_parents.push_back(parent); }
    // The parents whose children wait to be sorted, in the order they came;
    // none are left.
    std::vector<_object*> take_parents() { return std::move(d_parents); }

  private:
    struct Slot {
        uint32_t parent;  // the parent's number in the node region; 0: empty
        uint32_t hash;    // the folded hash of the category's title
        TextLink title;   // the category's title, so that a lookup reads no node
        SlabLink<_object> category;
    };
    // The slot of the category under the parent numbered `parent` whose
    // title equals `title` ignoring case, or the empty slot where it would go.
    size_t slot_of(uint32_t parent, uint32_t hash, const char* title) const;
    // Doubles the table.
    void grow();

    static constexpr size_t BULK_TABLE_MIN = 1024;

    std::vector<Slot> d_slots =
        std::vector<Slot>(BULK_TABLE_MIN);  // open addressing, at most half full
    size_t d_used = 0;
    std::vector<_object*> d_parents;
};
