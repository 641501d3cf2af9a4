// Loading command-line files and stream addresses into the once queue.

#include <gtest/gtest.h>

#include <string>

#include "tests/scan/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class LoadFilesTest : public ScanFixture {
  protected:
    // Takes the path by value because load_files wants a writable buffer. Returns the record the
    // once queue holds for that path, or null if nothing was loaded; the printed text is kept in
    // out.
    _obj_info* load(std::string path) {
        testing::internal::CaptureStdout();
        scan.load_files(path.data());
        out = testing::internal::GetCapturedStdout();
        return host.d_once_q->d_hash.get_hash(path.c_str());
    }
    _object* all_tracks() { return menu(host.d_once_q, MENU_ALL_TRACKS); }

    TempDir dir;
    std::string out;
};

// The file holds no tags, so artist and title come from the path: the folder Artist, and Song
// after the track number 04. The record goes to the once queue, and the library queue stays empty.
TEST_F(LoadFilesTest, LocalFileIsNamedFromItsPathAndFiled) {
    std::string path = dir.write_file("Artist/Album/04-Song.mp3", "x");
    _obj_info* info = load(path);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->artist, "Artist");
    EXPECT_STREQ(info->title, "Song");
    EXPECT_EQ(info->flags & SONG_TYPE_MASK, 3504u);
    EXPECT_NE(child(all_tracks(), "Artist / Song"), nullptr);
    EXPECT_EQ(host.d_root_q->get_record_count(), 0u);

    // Loading it again files nothing new.
    load(path);
    // The path is already in the queue, so the second load must not add a second entry.
    EXPECT_EQ(child_count(all_tracks()), 1);
}

// The name has no track number or separator to go by, yet the file must still be queued, with its
// name less the extension as title. It must not be counted as a file with bad tags either.
TEST_F(LoadFilesTest, FileWithoutUsableTagsIsStillPlayed) {
    std::string path = dir.write_file("untitled.ogg", "x");
    _obj_info* info = load(path);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->title, "untitled");  // the file name
    ASSERT_NE(info->artist, nullptr);       // from the path: the temporary directory's parent
    EXPECT_EQ(host.d_root_q->d_num_bad_tags, 0);
    EXPECT_EQ(child_count(all_tracks()), 1);
}

// One address has no extension and the other ends in .mp3, yet both get the same made-up tags and
// the MP3 type.
TEST_F(LoadFilesTest, StreamAddressesBecomeStreamEntries) {
    for (const char* address :
         {"http://radio.example:8000/live", "http://radio.example/song.mp3"}) {
        SCOPED_TRACE(address);
        _obj_info* info = load(address);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->artist, "stream");
        EXPECT_STREQ(info->album, "stream");
        EXPECT_STREQ(info->title, "stream");
        EXPECT_EQ(info->flags & SONG_TYPE_MASK, LiravaFileTypes::extension_id("MP3"));
    }
    // The two entries have identical tags and are still kept apart, as their addresses differ.
    EXPECT_EQ(child_count(all_tracks()), 2);
}

// Playlist extensions count in either case and also on remote addresses. An address with nothing
// after the host is refused too, although it has a stream's scheme.
TEST_F(LoadFilesTest, PlaylistsAndUnknownTypesLoadNothing) {
    for (const char* path :
         {"/music/list.m3u", "/music/list.PLS", "http://127.0.0.1:9/list.pls",
          "http://host/list.m3u", "/music/noextension", "/music/notes.txt", "http://host"}) {
        EXPECT_EQ(load(path), nullptr) << path;
    }
    EXPECT_EQ(host.d_once_q->get_record_count(), 0u);
    EXPECT_EQ(all_tracks()->child, nullptr);
}

}  // namespace
