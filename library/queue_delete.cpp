// Removing nodes: one subtree, or the whole queue.

#include <cstdlib>
#include <mutex>
#include <vector>

#include "diag/log.h"
#include "library/bulk_filing.h"
#include "library/node_flags.h"
#include "library/playing_marks.h"
#include "library/queue.h"

// Takes nodes out of the queue's tree and frees them, children before their parent. Deleting one
// subtree also unlinks its top node and renumbers the songs left; clearing frees every menu and
// the retired nodes, then resets the counts and rounds. Both collect the records under playlists
// while the nodes still lead to them, and hand them to leave_playlists once the nodes are gone.
void LiravaQueue::delete_node(_object* node) {
    if (!node) return;
    CascadeLock guard(d_mutex);
    LIRAVA_LOG(queue_domain, LOG_ALWAYS, "internal delete node...\n");
    // With clear_filed 0 the records keep SONG_IN_LIBRARY, so claim_for_filing turns a deleted
    // song away if it is filed under the menus again.
    internal_delete(node, 0);
    LIRAVA_LOG(queue_domain, LOG_ALWAYS, "renumber song list...\n");
    renumber();
}

void LiravaQueue::clear_queue(unsigned long clear_filed) {
    CascadeLock guard(d_mutex);
    d_current = -1;
    d_next = -1;
    LIRAVA_LOG(queue_domain, 3, "   Deleting items...\n");
    std::vector<_obj_info*> listed;
    if (_object* menu = get_playlist_head()) listed = playlist_records_below(menu);
    release_all(clear_filed, true);
    leave_playlists(listed, nullptr);
}

void LiravaQueue::internal_delete(_object* node, unsigned long clear_filed) {
    if (!node) return;
    if (node == &d_head) {
        LIRAVA_LOG(
            queue_domain, LOG_ALWAYS,
            "internal_delete: The head of queue %s is not deleted; clear the queue instead\n",
            d_head.title ? d_head.title : "(null)");
        return;
    }
    // During a bulk, older children keep NODE_FIRST_CHILD and a prev to the parent. With A filed
    // before B the list is B, A; unlinking A then would set parent->child to A's null next and
    // lose B.
    settle_bulk_filing();
    std::vector<_obj_info*> listed = playlist_records_below(node);
    _object* playlists = get_playlist_head();
    release_children(node, clear_filed, true);
    unlink_node(node);
    release_node(node, clear_filed, true);
    leave_playlists(listed, node == playlists ? nullptr : playlists);
}

void LiravaQueue::release_all(unsigned long clear_filed, bool wait_for_player) {
    ++d_clear_count;
    // Dropped without sorting: the lists are freed next, by a walk along child and next alone,
    // which a bulk keeps right.
    d_bulk.reset();
    forget_all_sibling_indexes();
    _object* child = d_head.child;
    while (child) {
        _object* next = child->next;
        release_children(child, clear_filed, wait_for_player);
        release_node(child, clear_filed, wait_for_player);
        child = next;
    }
    d_head.child = nullptr;
    for (_object* node : d_retired) {
        node->child = nullptr;  // its children are in d_retired too
        release_node(node, clear_filed, wait_for_player);
    }
    d_retired.clear();
    d_num_songs = 0;
    d_current_node = nullptr;
    d_round_history.clear();
    d_round_ahead.clear();
    // The records stay in the path hash, and so does their count.
    d_num_bad_tags = 0;
    for (_object*& menu : d_menus) menu = nullptr;
    d_num_menus = 0;
}

void LiravaQueue::release_children(_object* node, unsigned long clear_filed, bool wait_for_player) {
    // A child list freed as a whole needs no relinking.
    _object* child = node->child;
    while (child) {
        _object* next = child->next;
        release_children(child, clear_filed, wait_for_player);
        release_node(child, clear_filed, wait_for_player);
        child = next;
    }
    node->child = nullptr;
}

void LiravaQueue::unlink_node(_object* node) {
    forget_siblings_of(node);
    _object* next = node->next;
    // A first child's prev is its parent, any other's the sibling before it, so the mark decides
    // whether child or next must skip the node.
    if (node_has(node, NODE_FIRST_CHILD)) {
        node->prev->child = next;
        if (next) node_flags_set(next, NODE_FIRST_CHILD);
    } else if (node->prev) {
        node->prev->next = next;
    } else if (d_head.child == node) {
        d_head.child = next;  // the newest menu has no prev
    }
    if (next) next->prev = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
}

void LiravaQueue::release_node(_object* node, unsigned long clear_filed, bool wait_for_player) {
    // Linked nodes point at each other. The partner must forget this node before it is freed, and
    // a source whose copy goes is no longer queued.
    if (node->link) {
        node_flags_clear(node->link, NODE_QUEUED);
        node->link->link = nullptr;
    }
    if (wait_for_player && node_has(node, NODE_PLAYING)) {
        LIRAVA_LOG(queue_domain, 4, "Deleting the song that is playing, stopping...\n");
        if (d_listener) d_listener->playing_entry_deleted(this);
        // Holds back the free below while the player still has the node.
        wait_until_not_playing(node);
    }
    forget_sibling_index(node);  // its address may come back as a new node's
    std::erase(d_round_history, node);
    std::erase(d_round_ahead, node);
    if (clear_filed && node_has(node, NODE_ENTRY) && node->info &&
        (node->info->flags & SONG_IN_LIBRARY)) {
        // Filed again by the next scan.
        node->info->flags &= ~SONG_IN_LIBRARY;
    }
    free_node(node);
}
