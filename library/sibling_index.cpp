#include "library/sibling_index.h"

#include <strings.h>

#include <atomic>
#include <cstring>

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
        case SiblingOrder::TITLE: return strcmp(a->title, b->title) < 0;
        case SiblingOrder::TITLE_IGNORING_CASE: return strcasecmp(a->title, b->title) < 0;
        case SiblingOrder::TRACK: return track_number(a) < track_number(b);
        case SiblingOrder::INSERTION: return false;
    }
    return false;
}

bool SiblingIndex::TitleLessIgnoringCase::operator()(const _object* a, const _object* b) const {
    return strcasecmp(a->title, b->title) < 0;
}

bool SiblingIndex::TitleLessIgnoringCase::operator()(const _object* a, const char* b) const {
    return strcasecmp(a->title, b) < 0;
}

bool SiblingIndex::TitleLessIgnoringCase::operator()(const char* a, const _object* b) const {
    return strcasecmp(a, b->title) < 0;
}

SiblingIndex::SiblingIndex(_object* parent, SiblingOrder order)
    : d_parent(parent),
      d_order(order),
      d_sorted(true),
      d_leaders(OrderLess{order}),
      d_last(nullptr),
      d_titles_built(false),
      d_infos_built(false) {}

std::unique_ptr<SiblingIndex> SiblingIndex::build(_object* parent, SiblingOrder order) {
    for (_object* child = parent->child; child; child = child->next) {
        if (!child->title) return nullptr;
    }
    std::unique_ptr<SiblingIndex> index(new SiblingIndex(parent, order));
    index->reorder(order);
    return index;
}

void SiblingIndex::reorder(SiblingOrder order) {
    d_order = order;
    d_sorted = true;
    d_leaders = std::set<_object*, OrderLess>(OrderLess{order});
    d_last = nullptr;
    for (_object* child = d_parent->child; child; child = child->next) {
        if (d_last && sorts_before(order, child, d_last)) d_sorted = false;
        if (order != SiblingOrder::INSERTION &&
            (d_leaders.empty() || sorts_before(order, *d_leaders.rbegin(), child))) {
            d_leaders.emplace_hint(d_leaders.end(), child);
        }
        d_last = child;
    }
}

_object* SiblingIndex::insertion_point(_object* node) const {
    if (d_order == SiblingOrder::INSERTION) return nullptr;
    auto leader = d_leaders.lower_bound(node);
    return leader == d_leaders.end() ? nullptr : *leader;
}

void SiblingIndex::note_inserted(_object* node, _object* next) {
    if (!next) d_last = node;
    if (d_order != SiblingOrder::INSERTION) {
        // The node sorts after every child before it, so it leads; the old
        // leader it went in front of stops leading when the two are equal.
        auto leader = d_leaders.lower_bound(node);
        if (leader != d_leaders.end() && !sorts_before(d_order, node, *leader))
            leader = d_leaders.erase(leader);
        d_leaders.emplace_hint(leader, node);
    }
    if (d_titles_built) {
        auto first = d_first_by_title.find(node);
        if (first == d_first_by_title.end()) {
            d_first_by_title.insert(node);
        } else {
            switch (place_against(node, *first, next)) {
                case Placement::BEFORE:
                    d_first_by_title.emplace_hint(d_first_by_title.erase(first), node);
                    break;
                case Placement::AFTER: break;
                case Placement::UNKNOWN:
                    // Rare (a list out of order after a mode change): look again next time.
                    d_titles_built = false;
                    d_first_by_title.clear();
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

_object* SiblingIndex::find_ignoring_case(const char* title) {
    if (!d_titles_built) {
        // insert keeps the first of equal titles: the list is walked in order.
        for (_object* child = d_parent->child; child; child = child->next)
            d_first_by_title.insert(child);
        d_titles_built = true;
    }
    auto found = d_first_by_title.find(title);
    return found == d_first_by_title.end() ? nullptr : *found;
}

bool SiblingIndex::has_child_with(const _obj_info* info) {
    if (!d_infos_built) {
        for (_object* child = d_parent->child; child; child = child->next)
            d_infos.insert(child->info);
        d_infos_built = true;
    }
    return d_infos.count(info) != 0;
}
