// Finding and inserting among a parent's children. The walks over the child
// list define every answer; a parent whose list grows long gets an index
// (library/sibling_index.h) that gives the same answers without walking.

#include <new>

#include "diag/log.h"
#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library/sibling_index.h"

// Running out of memory here loses speed, not answers: the catch blocks below drop the index or do
// without one, and the child list itself stays complete.
void report_index_failure(const _object* parent) {
    LIRAVA_LOG(queue_domain, LOG_ALWAYS,
               "Out of memory indexing the children of %s; walking them instead\n",
               printable(parent->title));
}

_object* LiravaQueue::match(_object* parent, const char* title, unsigned long flags) {
    return match(parent, title, flags, false);
}

// Returns the child of `parent` with this title, or makes one and files it through add_child; null
// means no parent or no node could be made. In bulk mode match_in_bulk does the whole job, given
// the folded hash of the title, or 0 for a null one.
_object* LiravaQueue::match(_object* parent, const char* title, unsigned long flags, bool pooled) {
    if (!parent) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "match: Null parent list!\n");
        return nullptr;
    }
    if (d_bulk)
        return match_in_bulk(parent, title, flags, pooled, title ? folded_text_hash(title) : 0);
    // Categories match ignoring case whatever the queue's mode, so "ABBA" and
    // "Abba" share one, titled as the first song filed.
    _object* found = nullptr;
    // Tells an index that found nothing, which is a final answer, from no index or one that ran
    // out of memory, where the list must still be walked.
    bool looked_up = false;
    if (SiblingIndex* index = title ? find_sibling_index(parent) : nullptr) {
        try {
            found = index->find_ignoring_case(title);
            looked_up = true;
        } catch (const std::bad_alloc&) {
            report_index_failure(parent);
            forget_sibling_index(parent);
        }
    }
    if (!looked_up) {
        long walked = 0;
        found = walk_for_title(parent, title, &walked);
        // Done before the new node is filed, so that add_child below finds the index and can use
        // it for the insertion point.
        index_children_after_walk(parent, walked);
    }
    if (found) return found;

    _object* node = new_node(title, pooled, flags);
    if (!node) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "match: Failed to allocate a new node\n");
        return nullptr;
    }
    add_child(parent, node);
    return node;
}

// `walked` counts the children passed over, not the one that matches: a match on the third child
// leaves 2, no match among five leaves 5. A null title matches nothing, so match goes on to make a
// node.
_object* LiravaQueue::walk_for_title(_object* parent, const char* title, long* walked) {
    for (_object* child = parent->child; child; child = child->next, ++*walked) {
        if (!child->title) {
            LIRAVA_LOG(queue_domain, LOG_ALWAYS, "match: Null child title!\n");
        } else if (!title) {
            LIRAVA_LOG(queue_domain, LOG_ALWAYS, "match: Null search string!\n");
        } else if (node_title_equals_ignoring_case(child, title)) {
            return child;
        }
    }
    return nullptr;
}

void LiravaQueue::add_child(_object* parent, _object* node) {
    if (!parent || !node) return;
    _object* cur = parent->child;
    if (!cur) {
        // The parent has no children now, so an index still kept for it would describe ones that
        // are gone.
        forget_sibling_index(parent);
        parent->child = node;
        node->prev = parent;
        node->next = nullptr;
        // A first child's `prev` is its parent, a later child's is the sibling before it; this
        // flag is what tells the two apart.
        node_flags_set(node, NODE_FIRST_CHILD);
        return;
    }
    SiblingOrder order = order_under(parent);
    SiblingIndex* index = nullptr;
    if (node->title) {
        index = sibling_index_for(parent, order);
    } else {
        forget_sibling_index(parent);  // match must walk to report the untitled child
    }
    // The tail when `cur` ends up null. The list has at least one child here, so the walk sets it
    // before the append uses it.
    _object* last = nullptr;
    long walked = 0;
    if (index) {
        cur = index->insertion_point(node);
        last = index->last_child();
    } else {
        // A playlist never stops: it keeps the order songs were added in.
        for (; cur; last = cur, cur = cur->next, walked++) {
            // Stops at the first child that does not sort before `node`: filing C among B, D
            // passes B and stops at D. In insertion order it runs to the end, leaving `cur` null.
            if (order != SiblingOrder::INSERTION && !sorts_before(order, cur, node)) break;
        }
    }

    if (!cur) {
        last->next = node;
        node->prev = last;
        node->next = nullptr;
    } else {
        // Ties go before the equal sibling already there.
        if (node_has(cur, NODE_FIRST_CHILD)) {
            // The flag moves with the first place, because `node` takes over the `prev` that
            // points at the parent.
            node_flags_clear(cur, NODE_FIRST_CHILD);
            parent->child = node;
            node_flags_set(node, NODE_FIRST_CHILD);
        } else if (cur->prev) {
            cur->prev->next = node;
        } else {
            parent->child = node;  // in front of the newest menu
        }
        // Must come before `cur->prev` is overwritten. It is right in all three cases: the parent,
        // the sibling before, or null for the newest menu.
        node->prev = cur->prev;
        node->next = cur;
        cur->prev = node;
    }

    if (!index) {
        // `node` is already linked, so an index built now includes it.
        index_children_after_walk(parent, walked);
        return;
    }
    try {
        // A null `cur` means `node` was appended. If this throws, the node stays in the list and
        // the index, which may lack it, is dropped.
        index->note_inserted(node, cur);
    } catch (const std::bad_alloc&) {
        report_index_failure(parent);
        forget_sibling_index(parent);
    }
}

// Compares record pointers among the direct children of `list`, not deeper down; a null list holds
// nothing.
int LiravaQueue::is_on_list(_object* list, _obj_info* info) {
    if (!list) return 0;
    if (SiblingIndex* index = find_sibling_index(list)) {
        try {
            return index->has_child_with(info) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            report_index_failure(list);
            forget_sibling_index(list);
        }
    }
    long walked = 0;
    int found = 0;
    for (_object* child = list->child; child; child = child->next, walked++) {
        if (child->info == info) {
            found = 1;
            break;
        }
    }
    index_children_after_walk(list, walked);
    return found;
}

// Depends on the queue's mode as well as the parent's flags, so an index can fall out of order
// when the mode changes.
SiblingOrder LiravaQueue::order_under(const _object* parent) const {
    return sibling_order(node_flags_load(parent), (d_mode & QUEUE_IGNORE_CASE) != 0);
}

// The map keeps ownership: the pointer is good until the parent's index is forgotten or all are.
SiblingIndex* LiravaQueue::find_sibling_index(const _object* parent) {
    if (d_sibling_indexes.empty()) return nullptr;
    auto found = d_sibling_indexes.find(parent);
    return found == d_sibling_indexes.end() ? nullptr : found->second.get();
}

// For insertion, where the order matters; match and is_on_list take the index in whatever order it
// is. Null means that add_child must walk.
SiblingIndex* LiravaQueue::sibling_index_for(_object* parent, SiblingOrder order) {
    SiblingIndex* index = find_sibling_index(parent);
    if (!index || index->order() == order) return index;
    try {
        // The mode changed since the list was indexed.
        index->reorder(order);
        return index;
    } catch (const std::bad_alloc&) {
        report_index_failure(parent);
        forget_sibling_index(parent);
        return nullptr;
    }
}

void LiravaQueue::index_children_after_walk(_object* parent, long walked) {
    // What counts is how far the walk went, not how long the list is: a hit near the front of a
    // long list builds nothing.
    if (walked < SIBLING_INDEX_MIN_CHILDREN || find_sibling_index(parent)) return;
    try {
        std::unique_ptr<SiblingIndex> index = SiblingIndex::build(parent, order_under(parent));
        // Storing can run out of memory as well as building, so both are inside the try. When
        // build gives null nothing is stored, and a later long walk tries again.
        if (index) d_sibling_indexes.insert_or_assign(parent, std::move(index));
    } catch (const std::bad_alloc&) {
        report_index_failure(parent);
    }
}

void LiravaQueue::forget_sibling_index(const _object* parent) {
    if (!d_sibling_indexes.empty()) d_sibling_indexes.erase(parent);
}

// Drops the index that `node` is listed in, not one of its own children. Call it while `node` is
// still linked, since the parent is found by following `prev` to the first child.
void LiravaQueue::forget_siblings_of(const _object* node) {
    if (d_sibling_indexes.empty()) return;
    // Only a first child points at its parent; the head's newest menu has no prev.
    const _object* first = node;
    while (!node_has(first, NODE_FIRST_CHILD) && first->prev) first = first->prev;
    forget_sibling_index(node_has(first, NODE_FIRST_CHILD) ? first->prev : &d_head);
}

// Costs no answers: later long walks build the indexes again.
void LiravaQueue::forget_all_sibling_indexes() {
    d_sibling_indexes.clear();
}
