#include <gtest/gtest.h>

#include "app/lirava.h"
#include "tags/id3_parse.h"

namespace {

TEST(FileTypesTest, ReadersAreChosenByExtensionCaseSensitively) {
    LiravaApp app;
    app.d_file_types.add_codec("MP3", "mp3");
    app.d_file_types.add_codec("MP3", "MP3");
    app.fix_extension_table(0);
    EXPECT_EQ(app.d_file_types.first()->reader, &LiravaID3::find_id3);
    EXPECT_EQ(app.d_file_types.first()->next->reader, nullptr);
}

}  // namespace
