/*
 * Registers five extensions in a new application's table, runs fix_extension_table with and
 * without the id3lib flag, and checks which reader the entries end up with. Lowercase mp3 and tta
 * switch readers with the flag, while MP3, ogg and the stream extension keep the same one in both
 * passes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/lirava.h"
#include "scan/stream_info.h"
#include "tags/generic_parse.h"
#include "tags/id3/id3_parse.h"
#include "tags/id3/id3lib_parse.h"

namespace {

TEST(FileTypesTest, ReadersAreChosenByExtensionCaseSensitively) {
    struct Case {
        const char* extension;
        tag_reader built_in;  // without -a
        tag_reader with_id3lib;
    } cases[] = {
        {"mp3", LiravaID3::find_id3, LiravaID3lib::find_id3},
        {"tta", LiravaID3::find_id3, LiravaID3lib::find_id3},
        {"MP3", LiravaTAG::find_tag, LiravaTAG::find_tag},
        {"ogg", LiravaTAG::find_tag, LiravaTAG::find_tag},
        {STREAM_EXTENSION, LiravaStreamInfo::find_tag, LiravaStreamInfo::find_tag},
    };
    for (unsigned char use_id3lib : {0, 1}) {
        LiravaApp app;
        // The codec is MP3 for all rows, so only the extension can decide the reader. Rows go in
        // by order: MP3 is third, which the lookup by position relies on.
        for (const Case& c : cases) app.d_file_types.add_codec("MP3", c.extension);
        app.fix_extension_table(use_id3lib);
        for (const Case& c : cases) {
            _file_types* entry = app.d_file_types.get_extension_info(c.extension);
            ASSERT_NE(entry, nullptr);
            // "MP3" is found as "mp3" by the case-blind lookup: look it up by position.
            if (strcmp(c.extension, "MP3") == 0) entry = app.d_file_types.first()->next->next;
            EXPECT_EQ(entry->reader, use_id3lib ? c.with_id3lib : c.built_in)
                << c.extension << " -a " << int(use_id3lib);
        }
    }
}

}  // namespace
