// Reading and filing the record of one playlist entry, shared by the M3U and
// PLS importers.

#include "diag/log.h"
#include "scan/cover_art_beside.h"
#include "scan/scan.h"

namespace {

// Lengths beyond this many seconds do not fit a duration in milliseconds.
constexpr long MAX_ENTRY_SECONDS = 4294967;

// Copies `from` into `to`; under the queue's lock when `to` is filed, since
// other threads then read it.
void copy_record(LiravaQueue* queue, bool filed, _obj_info* to, const _obj_info& from) {
    if (!filed) {
        *to = from;
        return;
    }
    CascadeLock guard(queue->d_mutex);
    *to = from;
}

}  // namespace

bool LiravaScan::file_playlist_entry(const char* playlist, char* path, _file_types* type,
                                     const PlaylistHints& hints, bool keep_untagged) {
    // Playlists of the command line and of remote commands have no name: they
    // are played from the once queue, like the files named there.
    bool to_once = d_files_mode || !playlist;
    LiravaQueue* queue = to_once ? d_host->once_queue() : d_host->library_queue();
    LIRAVA_LOG(playlist_domain, 10, "Adding %s to playlist\n", path);
    _obj_info* info = queue->alloc_song_info(path);
    if (!info) {
        LIRAVA_LOG(playlist_domain, 6, "Add_M3U: alloc_song_info failed.\n");
        return false;
    }

    // A record already filed is read by other threads under the queue's lock:
    // it is completed in a copy, put in place under that lock.
    // So is every record during a rescan (see add_file), which keeps the
    // records it rejects.
    bool filed = (info->flags & SONG_IN_TREE_MASK) != 0;
    bool shared = filed || d_update;
    _obj_info fresh;
    copy_record(queue, shared, &fresh, *info);

    if (hints.title && (hints.title_replaces || !fresh.title)) fresh.title = hints.title;
    int found = type->reader ? type->reader(path, &fresh) : 0;
    if (!found) {
        if (!keep_untagged) {
            LIRAVA_LOG(playlist_domain, 4, "Failed to get info for %s\n", path);
            if (!shared) queue->delete_song_info(info);
            return false;
        }
        LIRAVA_LOG(playlist_domain, 4, "add_file: Failed to parse metadata from %s\n", path);
    }
    // A reader may clear the title it found none for.
    if (hints.title && !fresh.title) fresh.title = hints.title;
    if (!found) parse_path(path, &fresh);
    if (hints.seconds > 0 && hints.seconds <= MAX_ENTRY_SECONDS && fresh.duration == 0)
        fresh.duration = static_cast<uint32_t>(hints.seconds * 1000);

    if (!validate_tags(&fresh, path)) {
        LIRAVA_LOG(playlist_domain, 4, "Ignoring playlist entry %s\n", path);
        if (!shared) queue->delete_song_info(info);
        return false;
    }
    fresh.flags |= type->id;
    locate_cover_art_beside(path, &fresh);
    copy_record(queue, shared, info, fresh);
    queue->add_child_node(info, to_once ? nullptr : playlist);
    return true;
}
