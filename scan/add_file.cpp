// Adding one file found by the walk to the library.

#include "app/debug.h"
#include "scan/scan.h"

void LiravaScan::add_file(char* dir, char* path, _file_types* type) {
    LiravaQueue* library = d_host->library_queue();
    LIRAVA_LOG(4, "Adding %s\n", path);
    _obj_info* info = library->alloc_song_info(path);
    if (!info) return;

    if (info->flags & SONG_IN_LIBRARY) {
        if (!d_update) return;  // the database already supplied it
        LIRAVA_LOG(10, "add_file: Updating info for %s\n", path);
    }

    // A type whose reader is not there yet is read as a file without tags.
    int found = type->reader ? type->reader(path, info) : 0;
    if (!found) {
        LIRAVA_LOG(4, "add_file: Failed to parse metadata from %s\n", path);
        parse_path(path, info);
    }

    if (!validate_tags(info, path)) {
        LIRAVA_LOG(4, "add_file: ignoring %s\n", path);
        if (!(info->flags & SONG_IN_TREE_MASK)) library->delete_song_info(info);
        return;
    }

    info->flags |= type->id;
    library->add_child_node(info, nullptr);
}
