// Filing in bulk: while the database is read, categories are found in one
// table and every list is filed unsorted, then sorted once at the end into
// the order filing one by one gives.

#include <memory>
#include <new>
#include <vector>

#include "diag/log.h"
#include "library/bulk_filing.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library/sibling_index.h"

void LiravaQueue::begin_bulk_filing() {
    CascadeLock guard(d_mutex);
    if (d_bulk) return;
    for (long index = 0; index < d_num_menus; index++) {
        if (d_menus[index]->child) return;
    }
    try {
        d_bulk = std::make_unique<BulkFiling>();
    } catch (const std::bad_alloc&) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "Out of memory filing in bulk; filing one by one\n");
    }
}

void LiravaQueue::end_bulk_filing() {
    CascadeLock guard(d_mutex);
    settle_bulk_filing();
}

void LiravaQueue::settle_bulk_filing() {
    if (!d_bulk) return;
    // The table goes before the sorts allocate their indexes.
    std::vector<_object*> parents = d_bulk->take_parents();
    d_bulk.reset();
    for (_object* parent : parents) sort_filed_children(parent);
}

void LiravaQueue::sort_filed_children(_object* parent) {
    SiblingOrder order = order_under(parent);
    // A playlist's entries were appended: they are in order, as a single child is.
    if (order == SiblingOrder::INSERTION || !parent->child || !parent->child->next) return;
    forget_sibling_index(parent);
    if (SiblingIndex::sort_short_children(parent, order)) return;
    std::unique_ptr<SiblingIndex> sorted;
    try {
        sorted = SiblingIndex::sort_children(parent, order);
    } catch (const std::bad_alloc&) {
        report_index_failure(parent);
        mend_back_links(parent);
        file_children_again(parent);
        return;
    }
    if (!sorted) {
        // A child without a title: as add_child, the walks report it.
        mend_back_links(parent);
        return;
    }
    try {
        d_sibling_indexes.insert_or_assign(parent, std::move(sorted));
    } catch (const std::bad_alloc&) {
        report_index_failure(parent);
    }
}

_object* LiravaQueue::match_in_bulk(_object* parent, const char* title, unsigned long flags,
                                    bool pooled, uint32_t hash) {
    if (title) {
        if (_object* found = d_bulk->find(parent, title, hash)) return found;
    } else {
        // Says what the walk says of each child; a null title never matches.
        long walked = 0;
        walk_for_title(parent, nullptr, &walked);
    }
    _object* node = new_node(title, pooled, flags);
    if (!node) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "match: Failed to allocate a new node\n");
        return nullptr;
    }
    link_in_front(parent, node);
    if (!d_bulk) return node;  // noting the parent ran out of memory: the bulk is over
    try {
        // A null title made an "[N/A]", hashed here.
        d_bulk->add_category(parent, node, title ? hash : folded_text_hash(node->title));
    } catch (const std::bad_alloc&) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "Out of memory filing in bulk; filing one by one\n");
        settle_bulk_filing();
    }
    return node;
}

void LiravaQueue::link_in_front(_object* parent, _object* node) {
    forget_sibling_index(parent);
    if (d_bulk && !parent->child) {
        try {
            d_bulk->add_parent(parent);
        } catch (const std::bad_alloc&) {
            // The lists filed so far are sorted now; this one has a single child.
            LIRAVA_LOG(queue_domain, LOG_ALWAYS,
                       "Out of memory filing in bulk; filing one by one\n");
            settle_bulk_filing();
        }
    }
    _object* first = parent->child;
    node->prev = parent;
    node->next = first;
    parent->child = node;
    node_flags_set(node, NODE_FIRST_CHILD);
    // While the bulk lasts the old first child keeps its mark and its link
    // to the parent, which the sort at the end sets right: writing them now
    // costs a cache miss a song. Its parent stays found through it.
    if (first && !d_bulk) {
        node_flags_clear(first, NODE_FIRST_CHILD);
        first->prev = node;
    }
}

void LiravaQueue::mend_back_links(_object* parent) {
    _object* before = parent;
    for (_object* child = parent->child; child; before = child, child = child->next) {
        child->prev = before;
        if (before != parent) node_flags_clear(child, NODE_FIRST_CHILD);
    }
}

void LiravaQueue::file_children_again(_object* parent) {
    _object* last = parent->child;
    if (!last) return;
    while (last->next) last = last->next;
    node_flags_clear(parent->child, NODE_FIRST_CHILD);
    parent->child = nullptr;
    forget_sibling_index(parent);
    // The first child's prev is the parent, which ends the walk back.
    for (_object* node = last; node != parent;) {
        _object* before = node->prev;
        node->prev = nullptr;
        node->next = nullptr;
        add_child(parent, node);
        node = before;
    }
}
