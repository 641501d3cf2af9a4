#include "library/sibling_index.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iterator>

#include "library/node_flags.h"
#include "library/node_title.h"

namespace {

// A leader array splits in two when it grows past this many leaders.
constexpr size_t LEADER_CHUNK_MAX = 512;
// The most room a leader array gets: enough for the leader that splits it.
constexpr size_t LEADER_CHUNK_ROOM = LEADER_CHUNK_MAX + 1;
constexpr size_t TITLE_TABLE_MIN = 64;

// Room for one more leader: a full array grows by a quarter, never past
// LEADER_CHUNK_ROOM, so that arrays stay nearly full at any size instead of
// a quarter empty on average (as doubling, or room for a split, leaves them).
template <class Leader>
void make_room(std::vector<Leader>& leaders) {
    if (leaders.size() < leaders.capacity()) return;
    leaders.reserve(std::min(LEADER_CHUNK_ROOM, leaders.size() + leaders.size() / 4 + 4));
}

// Fills `words` with the start of the node's sort key: the track number for
// TRACK (the other words zero), else the title's first 8 * `count` bytes
// (folded to lower case for TITLE_IGNORING_CASE) in big-endian order,
// zero-padded after the NUL. Keys compare as strcmp (strcasecmp) does
// wherever they differ.
void read_sort_key(SiblingOrder order, const _object* node, uint64_t* words, size_t count) {
    std::fill(words, words + count, 0);
    if (order == SiblingOrder::TRACK) {
        words[0] = track_number(node);
        return;
    }
    NodeTitleBytes bytes(node);
    for (size_t word = 0; word < count; word++) {
        for (int i = 0; i < 8; i++) {
            unsigned byte = bytes.next();
            if (order == SiblingOrder::TITLE_IGNORING_CASE)
                byte = static_cast<unsigned char>(tolower(static_cast<int>(byte)));
            words[word] = (words[word] << 8) | byte;
        }
    }
}

// A child being sorted, with the first 24 bytes of its key beside it: in a
// sort, most comparisons then read no node.
struct SortedChild {
    uint64_t key[3];
    _object* node;
    bool leads;  // once sorted: it sorts after the child before it
};

// True when the keys alone put `a` before `b`.
bool keys_before(const SortedChild& a, const SortedChild& b) {
    for (int word = 0; word < 3; word++)
        if (a.key[word] != b.key[word]) return a.key[word] < b.key[word];
    return false;
}

// True when children with equal keys may still differ: titles that go on
// past the 24 bytes of the key.
bool key_is_partial(SiblingOrder order, const SortedChild& child) {
    return order != SiblingOrder::TRACK && (child.key[2] & 0xff) != 0;
}

// sorts_before(order, a, b), decided by the keys when they differ or end.
bool sorted_before(SiblingOrder order, const SortedChild& a, const SortedChild& b) {
    for (int word = 0; word < 3; word++)
        if (a.key[word] != b.key[word]) return a.key[word] < b.key[word];
    if (order == SiblingOrder::TRACK || (a.key[2] & 0xff) == 0) return false;
    return sorts_before(order, a.node, b.node);
}

// Sorts `children` stably in `order` (not INSERTION) and marks the leaders:
// by the keys alone first, then each run of equal keys that are partial by
// the whole titles, whose nodes are then read once or a few times each
// instead of at every step of the whole sort.
void sort_keyed(std::vector<SortedChild>& children, SiblingOrder order) {
    std::stable_sort(children.begin(), children.end(), keys_before);
    auto titles_before = [order](const SortedChild& a, const SortedChild& b) {
        return sorts_before(order, a.node, b.node);
    };
    for (size_t first = 0; first < children.size();) {
        size_t end = first + 1;
        while (end < children.size() && !keys_before(children[first], children[end])) end++;
        bool partial = key_is_partial(order, children[first]);
        if (partial && end - first > 1)
            std::stable_sort(children.begin() + static_cast<std::ptrdiff_t>(first),
                             children.begin() + static_cast<std::ptrdiff_t>(end), titles_before);
        children[first].leads = true;
        for (size_t at = first + 1; at < end; at++)
            children[at].leads = partial && titles_before(children[at - 1], children[at]);
        first = end;
    }
}

// Reads every child of `parent` with its key into `children`, which has
// room for them all; false when a child has no title.
bool key_children(_object* parent, SiblingOrder order, SortedChild* children) {
    size_t at = 0;
    for (_object* child = parent->child; child; child = child->next, at++) {
        if (!child->title) return false;
        children[at].node = child;
        read_sort_key(order, child, children[at].key, 3);
    }
    return true;
}

// Links the children of `parent` in the order of `children`, which holds them
// all, with only the first marked first.
void relink_children(_object* parent, const SortedChild* children, size_t count) {
    _object* previous = nullptr;
    for (size_t at = 0; at < count; at++) {
        _object* node = children[at].node;
        if (previous) {
            previous->next = node;
        } else {
            parent->child = node;
        }
        node->prev = previous ? previous : parent;
        // A list filed in bulk has every child marked first.
        if (node_has(node, NODE_FIRST_CHILD) != (at == 0)) {
            if (at == 0) {
                node_flags_set(node, NODE_FIRST_CHILD);
            } else {
                node_flags_clear(node, NODE_FIRST_CHILD);
            }
        }
        previous = node;
    }
    if (previous) previous->next = nullptr;
}

}  // namespace

SiblingOrder sibling_order(uint32_t parent_flags, bool ignore_case) {
    if (parent_flags & NODE_TRACK_ORDER) return SiblingOrder::TRACK;
    if (parent_flags & NODE_ENTRY) return SiblingOrder::INSERTION;
    return ignore_case ? SiblingOrder::TITLE_IGNORING_CASE : SiblingOrder::TITLE;
}

uint32_t track_number(const _object* node) {
    if (!node->info) return 0;
    // The player counts plays in the upper half of the word while songs are filed.
    return std::atomic_ref<uint32_t>(node->info->track).load() & TRACK_NUMBER_MASK;
}

bool sorts_before(SiblingOrder order, const _object* a, const _object* b) {
    switch (order) {
        case SiblingOrder::TITLE: return compare_node_titles(a, b, false) < 0;
        case SiblingOrder::TITLE_IGNORING_CASE: return compare_node_titles(a, b, true) < 0;
        case SiblingOrder::TRACK: return track_number(a) < track_number(b);
        case SiblingOrder::INSERTION: return false;
    }
    return false;
}

SiblingIndex::SiblingIndex(_object* parent, SiblingOrder order)
    : d_parent(parent),
      d_order(order),
      d_sorted(true),
      d_last(nullptr),
      d_titles_built(false),
      d_titles(0),
      d_infos_built(false) {}

std::unique_ptr<SiblingIndex> SiblingIndex::build(_object* parent, SiblingOrder order) {
    for (_object* child = parent->child; child; child = child->next) {
        if (!child->title) return nullptr;
    }
    std::unique_ptr<SiblingIndex> index(new SiblingIndex(parent, order));
    index->reorder(order);
    return index;
}

SiblingIndex::Leader SiblingIndex::leader_of(SiblingOrder order, _object* node) {
    uint64_t key[2];
    read_sort_key(order, node, key, 2);
    Leader leader{};
    leader.key_high = key[0];
    leader.key_low = static_cast<uint32_t>(key[1] >> 32);
    leader.node = node;
    return leader;
}

bool SiblingIndex::leads_before(SiblingOrder order, const Leader& a, const Leader& b) {
    // Byte-wise (or folded) comparison of the first twelve bytes is what
    // strcmp (strcasecmp) decides on when they differ; equal keys ending in a
    // zero byte are equal titles.
    if (a.key_high != b.key_high) return a.key_high < b.key_high;
    if (a.key_low != b.key_low) return a.key_low < b.key_low;
    if (order == SiblingOrder::TRACK || (a.key_low & 0xff) == 0) return false;
    return sorts_before(order, a.node, b.node);
}

void SiblingIndex::append_leader(const Leader& leader) {
    if (d_leaders.empty() || d_leaders.back().size() >= LEADER_CHUNK_MAX) {
        d_leaders.emplace_back();
        d_chunk_last.push_back(leader);
    }
    make_room(d_leaders.back());
    d_leaders.back().push_back(leader);
    d_chunk_last.back() = leader;
}

void SiblingIndex::reorder(SiblingOrder order) {
    d_order = order;
    d_sorted = true;
    d_leaders.clear();
    d_chunk_last.clear();
    d_last = nullptr;
    for (_object* child = d_parent->child; child; child = child->next) {
        if (d_last && sorts_before(order, child, d_last)) d_sorted = false;
        if (order != SiblingOrder::INSERTION) {
            Leader leader = leader_of(order, child);
            if (d_chunk_last.empty() || leads_before(order, d_chunk_last.back(), leader))
                append_leader(leader);
        }
        d_last = child;
    }
}

std::unique_ptr<SiblingIndex> SiblingIndex::sort_children(_object* parent, SiblingOrder order) {
    size_t count = 0;
    for (_object* child = parent->child; child; child = child->next) count++;
    std::vector<SortedChild> children(count);
    if (!key_children(parent, order, children.data())) return nullptr;
    // Filing one by one puts a child after those it sorts after and in front
    // of the rest, so equal children end newest first: as they stand in a
    // list filed newest first, which a stable sort keeps.
    if (order != SiblingOrder::INSERTION) sort_keyed(children, order);
    // Everything that allocates comes before the list is touched. In the
    // sorted list the leaders are the first children of each run of equals.
    std::unique_ptr<SiblingIndex> index(new SiblingIndex(parent, order));
    for (size_t at = 0; at < children.size() && order != SiblingOrder::INSERTION; at++) {
        const SortedChild& child = children[at];
        if (!child.leads) continue;
        Leader leader{};
        leader.key_high = child.key[0];
        leader.key_low = static_cast<uint32_t>(child.key[1] >> 32);
        leader.node = child.node;
        index->append_leader(leader);
    }
    relink_children(parent, children.data(), children.size());
    index->d_last = children.empty() ? nullptr : children.back().node;
    return index;
}

bool SiblingIndex::sort_short_children(_object* parent, SiblingOrder order) {
    SortedChild children[SIBLING_INDEX_MIN_CHILDREN];
    size_t count = 0;
    for (_object* child = parent->child; child; child = child->next) {
        if (++count >= std::size(children)) return false;
    }
    if (!key_children(parent, order, children)) return false;
    // An insertion sort, stable as sort_children's: short lists only.
    for (size_t at = 1; at < count && order != SiblingOrder::INSERTION; at++) {
        SortedChild child = children[at];
        size_t to = at;
        for (; to > 0 && sorted_before(order, child, children[to - 1]); to--)
            children[to] = children[to - 1];
        children[to] = child;
    }
    relink_children(parent, children, count);
    return true;
}

std::pair<size_t, size_t> SiblingIndex::leader_bound(const Leader& node) const {
    // The first array whose last leader the node does not sort after...
    size_t low = 0, high = d_chunk_last.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (leads_before(d_order, d_chunk_last[middle], node)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == d_chunk_last.size()) return {low, 0};
    // ...and in it, the first such leader.
    const std::vector<Leader>& chunk = d_leaders[low];
    size_t first = 0, last = chunk.size();
    while (first < last) {
        size_t middle = first + (last - first) / 2;
        if (leads_before(d_order, chunk[middle], node)) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return {low, first};
}

_object* SiblingIndex::insertion_point(_object* node) const {
    if (d_order == SiblingOrder::INSERTION) return nullptr;
    auto [chunk, offset] = leader_bound(leader_of(d_order, node));
    return chunk == d_leaders.size() ? nullptr : d_leaders[chunk][offset].node;
}

void SiblingIndex::note_inserted(_object* node, _object* next) {
    if (!next) d_last = node;
    if (d_order != SiblingOrder::INSERTION) {
        // The node sorts after every child before it, so it leads; the old
        // leader it went in front of stops leading when the two are equal.
        Leader leader = leader_of(d_order, node);
        auto [chunk, offset] = leader_bound(leader);
        if (chunk == d_leaders.size()) {
            append_leader(leader);
        } else {
            std::vector<Leader>& leaders = d_leaders[chunk];
            if (!leads_before(d_order, leader, leaders[offset])) {
                leaders[offset] = leader;
            } else {
                make_room(leaders);
                leaders.insert(leaders.begin() + static_cast<std::ptrdiff_t>(offset), leader);
            }
            d_chunk_last[chunk] = leaders.back();
            if (leaders.size() > LEADER_CHUNK_MAX) {
                std::vector<Leader> upper(leaders.begin() + LEADER_CHUNK_MAX / 2, leaders.end());
                leaders.resize(LEADER_CHUNK_MAX / 2);
                leaders.shrink_to_fit();
                d_chunk_last.insert(d_chunk_last.begin() + static_cast<std::ptrdiff_t>(chunk),
                                    leaders.back());
                d_leaders.insert(d_leaders.begin() + static_cast<std::ptrdiff_t>(chunk) + 1,
                                 std::move(upper));
            }
        }
    }
    if (d_titles_built) {
        _object* first = d_first_by_title[title_slot(node, folded_title_hash(node))].node;
        if (!first) {
            set_first_by_title(node);
        } else {
            switch (place_against(node, first, next)) {
                case Placement::BEFORE: set_first_by_title(node); break;
                case Placement::AFTER: break;
                case Placement::UNKNOWN:
                    // Rare (a list out of order after a mode change): look again next time.
                    d_titles_built = false;
                    d_first_by_title.clear();
                    d_titles = 0;
                    break;
            }
        }
    }
    if (d_infos_built) d_infos.insert(node->info);
}

SiblingIndex::Placement SiblingIndex::place_against(const _object* node, const _object* first,
                                                    const _object* next) const {
    if (!next) return Placement::AFTER;
    // Every child in front of `next` sorts before `node`; `first` does not,
    // so it is `next` or behind it.
    if (!sorts_before(d_order, first, node)) return Placement::BEFORE;
    // `first` sorts before `node`: in an ordered list that puts it in front.
    return d_sorted ? Placement::AFTER : Placement::UNKNOWN;
}

size_t SiblingIndex::title_slot(const char* title, uint32_t hash) const {
    size_t mask = d_first_by_title.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const TitleSlot& entry = d_first_by_title[slot];
        if (!entry.node ||
            (entry.hash == hash && node_title_equals_ignoring_case(entry.node, title)))
            return slot;
    }
}

size_t SiblingIndex::title_slot(const _object* node, uint32_t hash) const {
    size_t mask = d_first_by_title.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const TitleSlot& entry = d_first_by_title[slot];
        if (!entry.node || (entry.hash == hash && compare_node_titles(entry.node, node, true) == 0))
            return slot;
    }
}

void SiblingIndex::set_first_by_title(_object* node) {
    uint32_t hash = folded_title_hash(node);
    // At most half full: probes stay short and always meet an empty slot.
    if ((d_titles + 1) * 2 > d_first_by_title.size()) {
        std::vector<TitleSlot> old(std::max(TITLE_TABLE_MIN, d_first_by_title.size() * 2),
                                   TitleSlot{0, nullptr});
        old.swap(d_first_by_title);
        for (const TitleSlot& entry : old) {
            if (entry.node) d_first_by_title[title_slot(entry.node, entry.hash)] = entry;
        }
    }
    TitleSlot& slot = d_first_by_title[title_slot(node, hash)];
    if (!slot.node) d_titles++;
    slot.hash = hash;
    slot.node = node;
}

_object* SiblingIndex::find_ignoring_case(const char* title) {
    if (!d_titles_built) {
        // The list is walked in order: only the first of equal titles is kept.
        d_first_by_title.assign(TITLE_TABLE_MIN, TitleSlot{0, nullptr});
        d_titles = 0;
        for (_object* child = d_parent->child; child; child = child->next) {
            if (!d_first_by_title[title_slot(child, folded_title_hash(child))].node)
                set_first_by_title(child);
        }
        d_titles_built = true;
    }
    const TitleSlot& slot = d_first_by_title[title_slot(title, folded_text_hash(title))];
    return slot.node;
}

bool SiblingIndex::has_child_with(const _obj_info* info) {
    if (!d_infos_built) {
        for (_object* child = d_parent->child; child; child = child->next)
            d_infos.insert(child->info);
        d_infos_built = true;
    }
    return d_infos.count(info) != 0;
}
