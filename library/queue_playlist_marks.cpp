// Keeping a record's SONG_IN_PLAYLIST mark true as entries leave playlists:
// the song database files a record under a playlist again for as long as the
// mark (and the playlist name it stored) says so.

#include <unordered_set>
#include <vector>

#include "library/node_flags.h"
#include "library/queue.h"

namespace {

// The parent of `node`, or null for a menu (whose parent is the head).
_object* parent_of(_object* node) {
    while (!node_has(node, NODE_FIRST_CHILD)) {
        if (!node->prev) return nullptr;
        node = node->prev;
    }
    return node->prev;
}

// Adds the records of the song entries of `node`'s subtree to `records`.
void add_entry_records(_object* node, std::vector<_obj_info*>& records) {
    if (node->info) records.push_back(node->info);
    for (_object* child = node->child; child; child = child->next)
        add_entry_records(child, records);
}

}  // namespace

std::vector<_obj_info*> LiravaQueue::playlist_records_below(_object* node) {
    std::vector<_obj_info*> records;
    _object* menu = get_playlist_head();
    if (!menu) return records;
    _object* ancestor = node;
    while (ancestor && ancestor != menu) ancestor = parent_of(ancestor);
    if (ancestor) add_entry_records(node, records);
    return records;
}

void LiravaQueue::leave_playlists(const std::vector<_obj_info*>& records, _object* menu) {
    if (records.empty()) return;
    std::unordered_set<const _obj_info*> still_listed;
    if (menu) {
        std::vector<_obj_info*> listed;
        add_entry_records(menu, listed);
        still_listed.insert(listed.begin(), listed.end());
    }
    for (_obj_info* info : records) {
        // The name may be the playlist just left; the next database write
        // names the playlists that still hold the record.
        info->playlist = nullptr;
        if (!still_listed.count(info)) info->flags &= ~SONG_IN_PLAYLIST;
    }
}
