// Choosing each file type's tag reader, once the table is complete.

#include "scan/tag_reader_choice.h"

#include <cstring>

#include "scan/stream_info.h"
#include "tags/generic_parse.h"
#include "tags/id3/id3_parse.h"
#include "tags/id3/id3lib_parse.h"

// Walks the linked file types once and sets each reader by a case-sensitive match on the
// extension, replacing any earlier choice. Entries added afterwards are not reached, so the table
// has to be complete before the call.
void choose_tag_readers(LiravaFileTypes& types, bool use_id3lib) {
    for (_file_types* entry = types.first(); entry; entry = entry->next) {
        if (strcmp(entry->extension, "mp3") == 0 || strcmp(entry->extension, "tta") == 0) {
            entry->reader = use_id3lib ? LiravaID3lib::find_id3 : LiravaID3::find_id3;
        } else if (strcmp(entry->extension, STREAM_EXTENSION) == 0) {
            entry->reader = LiravaStreamInfo::find_tag;
        } else {
            entry->reader = LiravaTAG::find_tag;
        }
    }
}
