// Adding one file found by the walk to the library.

#include "diag/log.h"
#include "scan/scan.h"
#include "tags/coverart.h"

namespace {

// Copies the record `from` into `to`; under the library's lock when `to` is
// filed, since other threads then read it.
void copy_record(LiravaQueue* library, bool filed, _obj_info* to, const _obj_info& from) {
    if (!filed) {
        *to = from;
        return;
    }
    CascadeLock guard(library->d_mutex);
    *to = from;
}

}  // namespace

void LiravaScan::add_file(char* path, _file_types* type, const LiravaCoverArt::Probe& art) {
    LiravaQueue* library = d_host->library_queue();
    LIRAVA_LOG(scan_domain, 4, "Adding %s\n", path);
    _obj_info* info = library->alloc_song_info(path);
    if (!info) return;

    bool filed = (info->flags & SONG_IN_LIBRARY) != 0;
    if (filed) {
        if (!d_update) return;  // the database already supplied it
        LIRAVA_LOG(scan_domain, 10, "add_file: Updating info for %s\n", path);
    }

    // A filed record is read by other threads under the library's lock, so a
    // rescan reads the tags into a copy and puts it in place under that lock.
    // So does a rescan for every record: one the library no longer files may
    // still be the player's last song, which the screen shows.
    bool shared = filed || d_update;
    _obj_info fresh;
    copy_record(library, shared, &fresh, *info);

    // A type without a reader is read as a file without tags.
    int found = type->reader ? type->reader(path, &fresh) : 0;
    if (!found) {
        LIRAVA_LOG(scan_domain, 4, "add_file: Failed to parse metadata from %s\n", path);
        parse_path(path, &fresh);
    }

    if (!validate_tags(&fresh, path)) {
        LIRAVA_LOG(scan_domain, 4, "add_file: ignoring %s\n", path);
        // A rescan keeps the record: the player may still name it as its
        // last song. It is freed with the library.
        if (!filed && !d_update) library->delete_song_info(info);
        return;
    }

    fresh.flags |= type->id;
    LiravaCoverArt::record(art, &fresh);
    copy_record(library, shared, info, fresh);
    library->add_child_node(info, nullptr);
}
