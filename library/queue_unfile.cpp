// Taking songs out of a tree: every node that shows them, the categories they
// leave empty, and their place in the path hash. The nodes are retired rather
// than freed: windows may keep them, and the player may be playing one.

#include <strings.h>

#include <mutex>
#include <unordered_set>
#include <vector>

#include "diag/log.h"
#include "library/node_flags.h"
#include "library/queue.h"

namespace {

// Appends to `found` every node below `parent` that shows one of `records`;
// the nodes below such a node are not looked at.
void collect_showing(_object* parent, const std::unordered_set<const _obj_info*>& records,
                     std::vector<_object*>* found) {
    for (_object* child = parent->child; child; child = child->next) {
        if (child->info && records.count(child->info)) {
            found->push_back(child);
        } else {
            collect_showing(child, records, found);
        }
    }
}

}  // namespace

void LiravaQueue::unfile_records(const std::unordered_set<const _obj_info*>& records) {
    if (records.empty()) return;
    CascadeLock guard(d_mutex);
    settle_bulk_filing();
    std::vector<_object*> nodes;
    collect_showing(&d_head, records, &nodes);
    ++d_unfile_count;
    for (_object* node : nodes) retire(node);
    // The categories left without a song go too; the menus stay.
    for (_object* menu = d_head.child; menu; menu = menu->next) prune_empty_categories(menu);
    renumber();
    {
        CascadeLock hash_guard(d_hash_mutex);
        for (const _obj_info* record : records) {
            auto* info = const_cast<_obj_info*>(record);
            info->flags &= ~(SONG_IN_LIBRARY | SONG_IN_PLAYLIST);
            if (d_hash.get_hash(info->path) == info) d_hash.delete_hash(info->path);
        }
    }
    LIRAVA_LOG(queue_domain, 4, "Unfiled %zu songs (%zu nodes)\n", records.size(), nodes.size());
}

void LiravaQueue::prune_empty_categories(_object* parent) {
    _object* child = parent->child;
    while (child) {
        _object* next = child->next;
        if (!child->info) {
            prune_empty_categories(child);
            if (!child->child) retire(child);
        }
        child = next;
    }
}

void LiravaQueue::retire(_object* node) {
    std::vector<_obj_info*> listed = playlist_records_below(node);
    _object* playlists = get_playlist_head();
    unlink_node(node);
    retire_subtree(node);
    leave_playlists(listed, node == playlists ? nullptr : playlists);
}

void LiravaQueue::retire_subtree(_object* node) {
    for (_object* child = node->child; child; child = child->next) retire_subtree(child);
    if (node->link) {
        node_flags_clear(node->link, NODE_QUEUED);
        node->link->link = nullptr;
        node->link = nullptr;
    }
    forget_sibling_index(node);
    std::erase(d_round_history, node);
    std::erase(d_round_ahead, node);
    node_flags_set(node, NODE_RETIRED);
    d_retired.push_back(node);
}

bool LiravaQueue::remove_playlist(const char* name) {
    _object* menu = get_playlist_head();
    if (!menu || !name) return false;
    CascadeLock guard(d_mutex);
    settle_bulk_filing();
    _object* list = menu->child;
    while (list && !(list->title && strcasecmp(list->title, name) == 0)) list = list->next;
    if (!list) return false;
    ++d_unfile_count;
    std::vector<_obj_info*> listed = playlist_records_below(list);
    retire(list);
    renumber();
    // Songs that were only in this playlist (files outside the music folders,
    // addresses) are in no tree now: they leave the path hash as well.
    CascadeLock hash_guard(d_hash_mutex);
    for (_obj_info* info : listed) {
        if (info->flags & SONG_IN_TREE_MASK) continue;
        if (d_hash.get_hash(info->path) == info) d_hash.delete_hash(info->path);
    }
    return true;
}

_obj_info* LiravaQueue::find_record(const char* path) {
    if (!path) return nullptr;
    CascadeLock guard(d_hash_mutex);
    return d_hash.get_hash(path);
}
