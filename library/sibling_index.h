#pragma once
// An index over one parent's child list, so that filing a song into a large
// menu or category costs a logarithmic search instead of a walk of every
// sibling. The index answers exactly what the walks over the child list
// answer, whatever order the list is in; the queue keeps one per large parent
// and drops it whenever anything but filing relinks that parent's children.
//
// Not thread-safe: the queue uses it under its d_mutex. Operations that
// allocate throw std::bad_alloc; the queue catches it, drops the index and
// walks the list instead.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "library/queue.h"

// How a parent orders its children: by track number (NODE_TRACK_ORDER), in
// the order they came (NODE_ENTRY, a playlist), else by title, byte-wise or
// ignoring case as the queue's mode says when a child is inserted.
enum class SiblingOrder { TITLE, TITLE_IGNORING_CASE, TRACK, INSERTION };

// Lists this short are walked; a walk that passes this many children
// indexes the list.
constexpr long SIBLING_INDEX_MIN_CHILDREN = 32;

// Says that indexing the children of `parent` ran out of memory, and that
// they are walked instead.
void report_index_failure(const _object* parent);

// The order a new child of a parent with `parent_flags` is inserted in.
SiblingOrder sibling_order(uint32_t parent_flags, bool ignore_case);

// The track number a song entry sorts by; 0 for a node without a record. A
// filed record's track number is assumed not to change while it is filed.
uint32_t track_number(const _object* node);

// True when `a` sorts strictly before `b`; never for INSERTION. A new child
// goes before the first sibling that it does not sort after, so ties put the
// newest first.
bool sorts_before(SiblingOrder order, const _object* a, const _object* b);

class SiblingIndex {
  public:
    // Indexes the children of `parent`, inserted in `order` from now on. Null
    // when a child has no title (the walks report those, so they must run).
    static std::unique_ptr<SiblingIndex> build(_object* parent, SiblingOrder order);
    // Relinks the children of `parent` (the tree's head excepted) in `order`,
    // equal children keeping their order in the list, and indexes the list
    // they then form: one sort instead of a search per child. A list filed
    // newest first comes out as filing its children one by one in `order`
    // would have put them. Null, with the list left as it was, when a child
    // has no title. Throws std::bad_alloc, the list left as it was, when
    // memory runs out.
    static std::unique_ptr<SiblingIndex> sort_children(_object* parent, SiblingOrder order);
    // sort_children for a list of fewer than SIBLING_INDEX_MIN_CHILDREN
    // children, which needs no index: nothing is allocated. False, with the
    // list left as it was, when it is longer or a child has no title.
    static bool sort_short_children(_object* parent, SiblingOrder order);

    SiblingOrder order() const { return d_order; }
    // Re-keys the index for children inserted in `order` from now on.
    void reorder(SiblingOrder order);

    // The sibling that `node` goes in front of: the first child that `node`
    // does not sort after; null when `node` goes last.
    _object* insertion_point(_object* node) const;
    // The last child.
    _object* last_child() const { return d_last; }
    // Takes note that `node` was linked in front of `next` (null: appended).
    void note_inserted(_object* node, _object* next);

    // The first child in sibling order whose title equals `title` ignoring
    // case, or null. The lookup is built on first use.
    _object* find_ignoring_case(const char* title);
    // True when a child points at `info`. The lookup is built on first use.
    bool has_child_with(const _obj_info* info);

  private:
    SiblingIndex(_object* parent, SiblingOrder order);

    // Where a new child with the same title as `first` (ignoring case) lands
    // relative to it, once linked in front of `next`.
    enum class Placement { BEFORE, AFTER, UNKNOWN };
    Placement place_against(const _object* node, const _object* first, const _object* next) const;

    // A leader with the start of its sort key beside it, so that most
    // comparisons of a search read the arrays only: the track number, or the
    // first twelve bytes of the title (folded to lower case for
    // TITLE_IGNORING_CASE) in big-endian order, zero-padded after the NUL.
    // Sixteen bytes, four to a cache line.
    struct Leader {
        uint64_t key_high;  // bytes 0-7, or the track number
        uint32_t key_low;   // bytes 8-11
        SlabLink<_object> node;
    };
    static Leader leader_of(SiblingOrder order, _object* node);
    // sorts_before(order, a, b), decided by the keys when they differ or
    // tell the whole order.
    static bool leads_before(SiblingOrder order, const Leader& a, const Leader& b);

    // The leader position of the first leader that `node` does not sort
    // after: (chunk, offset), or (chunk count, 0) when there is none.
    std::pair<size_t, size_t> leader_bound(const Leader& node) const;
    // Appends a leader behind every other.
    void append_leader(const Leader& leader);

    _object* d_parent;
    SiblingOrder d_order;
    // Every child is in order: none sorts before its previous sibling.
    bool d_sorted;
    // The children that sort after every sibling before them, in list order
    // and so strictly increasing. The first child that a new node does not
    // sort after is always one of them (every child before it sorts before
    // the node, so before it too), hence a lower bound here finds the walk's
    // stop on any list, sorted or not. Empty for INSERTION. Kept as short
    // sorted arrays (a key and a link a leader, few cache lines a search) with the
    // last leader of each beside them for the search among the arrays. An
    // array grows by a quarter when full and splits in two past
    // LEADER_CHUNK_MAX leaders.
    std::vector<std::vector<Leader>> d_leaders;
    std::vector<Leader> d_chunk_last;
    _object* d_last;
    // The first child of each title ignoring case, in sibling order: an
    // open-addressed table by a hash of the case-folded title.
    bool d_titles_built;
    struct TitleSlot {
        uint32_t hash;
        SlabLink<_object> node;  // null: empty
    };
    std::vector<TitleSlot> d_first_by_title;
    size_t d_titles;
    // The slot of `title` (whose folded hash is `hash`), or the empty slot
    // where it would go.
    size_t title_slot(const char* title, uint32_t hash) const;
    // title_slot of the node's whole title.
    size_t title_slot(const _object* node, uint32_t hash) const;
    // Notes `node` as the first of its title, replacing an equal one.
    void set_first_by_title(_object* node);
    // The records the children point at.
    bool d_infos_built;
    std::unordered_set<const _obj_info*> d_infos;
};
