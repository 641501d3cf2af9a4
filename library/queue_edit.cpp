// Editing a play queue: copying library nodes into it and moving its nodes.

#include "diag/log.h"
#include "library/node_flags.h"
#include "library/queue.h"

int LiravaQueue::copy_child_node(_object* parent, _object* source, LiravaQueue* source_queue) {
    if (!parent || !source) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "copy_child_node: Nothing to copy\n");
        return 1;
    }
    if (source_queue && source_queue != this) {
        CascadeLockBoth guard(d_mutex, source_queue->d_mutex);
        settle_bulk_filing();
        source_queue->settle_bulk_filing();
        copy_subtree(parent, source);
        renumber();
    } else {
        CascadeLock guard(d_mutex);
        settle_bulk_filing();
        copy_subtree(parent, source);
        renumber();
    }
    return 1;
}

// Needs d_mutex (and the source's queue lock).
void LiravaQueue::copy_subtree(_object* parent, _object* source) {
    // The copy's own position decides NODE_FIRST_CHILD; only the player sets NODE_PLAYING.
    uint32_t flags = node_flags_load(source) & ~(NODE_FIRST_CHILD | NODE_PLAYING);
    _object* copy = allocate_node(source->title, flags);
    if (!copy) return;
    copy->info = source->info;
    if (!(d_mode & QUEUE_ONCE)) {
        // Links stay in pairs: a node copied again drops its older copy, so
        // deleting either side never reaches a node that is gone.
        if (source->link) source->link->link = nullptr;
        copy->link = source;
        source->link = copy;
        node_flags_set(source, NODE_QUEUED);
    }
    append_child(parent, copy);
    for (_object* child = source->child; child; child = child->next) copy_subtree(copy, child);
}

void LiravaQueue::append_child(_object* parent, _object* node) {
    forget_sibling_index(parent);
    _object* last = parent->child;
    if (!last) {
        parent->child = node;
        node->prev = parent;
        node_flags_set(node, NODE_FIRST_CHILD);
        return;
    }
    while (last->next) last = last->next;
    last->next = node;
    node->prev = last;
}

void LiravaQueue::move_node(_object* node, unsigned long down) {
    if (!node) return;
    CascadeLock guard(d_mutex);
    settle_bulk_filing();
    if (!down) {
        swap_with_previous(node);
    } else if (node->next) {
        swap_with_previous(node->next);
    }
    renumber();
}

void LiravaQueue::swap_with_previous(_object* node) {
    _object* previous = node->prev;
    // A first child stays, and so does the newest menu (it has no prev).
    if (node_has(node, NODE_FIRST_CHILD) || !previous) return;
    forget_siblings_of(node);
    _object* after = node->next;
    if (node_has(previous, NODE_FIRST_CHILD)) {
        node_flags_clear(previous, NODE_FIRST_CHILD);
        node_flags_set(node, NODE_FIRST_CHILD);
        previous->prev->child = node;
    } else if (previous->prev) {
        previous->prev->next = node;
    } else if (d_head.child == previous) {
        d_head.child = node;
    }
    if (after) after->prev = previous;
    previous->next = after;
    node->prev = previous->prev;
    previous->prev = node;
    node->next = previous;
}
