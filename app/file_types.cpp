// Choosing each file type's tag reader, once the table is complete.

#include <cstring>

#include "app/lirava.h"
#include "tags/id3_parse.h"

void LiravaApp::fix_extension_table(unsigned char use_id3lib) {
    for (_file_types* entry = d_file_types.first(); entry; entry = entry->next) {
        if (strcmp(entry->extension, "mp3") == 0 || strcmp(entry->extension, "tta") == 0) {
            // The id3lib reader is not part of this build yet: with -a the
            // songs are named from their paths.
            entry->reader = use_id3lib ? nullptr : LiravaID3::find_id3;
        } else {
            // Streams and the other formats get their readers with the tag
            // processor; until then they are named from their paths.
            entry->reader = nullptr;
        }
    }
}
