// The directory walk over real files: what is added, what is passed over, and
// that links back up the tree cannot make it go round for ever.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/scan/tagged_mp3.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs start_scan over real directory trees and checks which songs reach the library, what is
// printed, and which cover art is noted in a song's flags. Each test lays out its files under
// root, calls walk, and then queries the library under host.d_root_q through record_paths, filed
// or the all-tracks menu. walk also keeps the printed text in out, replacing that of any earlier
// walk, so messages must be checked before walking again.
class DirectoryWalkTest : public ScanFixture {
  protected:
    // The paths of the library's records.
    std::set<std::string> record_paths() {
        std::set<std::string> paths;
        // The callback captures nothing and gets the set through the user pointer. A set hides
        // duplicates: two records with the same path would look like one here.
        host.d_root_q->enumerate_records(
            [](_obj_info* info, void* user) {
                static_cast<std::set<std::string>*>(user)->insert(info->path.str());
            },
            &paths);
        return paths;
    }
    // Taken by value so that data() points into a writable copy belonging to this call.
    void walk(std::string path) {
        testing::internal::CaptureStdout();
        scan.start_scan(path.data());
        out = testing::internal::GetCapturedStdout();
    }

    TempDir root;
    std::string out;
};

TEST_F(DirectoryWalkTest, AddsEachSongOnceAndPassesOverTheRest) {
    // The content carries no tags, so artist, album, title and track must come from the path.
    const std::string audio = "not really audio";
    root.write_file("Artist/Album/01-One.mp3", audio);
    root.write_file("Artist/Album/02-Two.MP3", audio);
    root.write_file("Artist/Album/03-Three.ogg", audio);
    // Outside the pattern: titled after its file name.
    root.write_file("Artist/Album/No Track Number.mp3", audio);
    root.write_file("Artist/Album/noextension", audio);
    root.write_file("Artist/Album/notes.txt", audio);
    root.write_file("Artist/Album/list.m3u", "01-One.mp3\n");
    root.write_file(".hidden/Artist/Album/04-Hidden.mp3", audio);
    root.write_file(
        "Tagged/whatever.mp3",
        tagged_mp3({{"TPE1", "Tag Artist"}, {"TALB", "Tag Album"}, {"TIT2", "Tag Title"}}));
    // A link back to the top and one to a vanished file.
    ASSERT_EQ(symlink("../..", (root / "Artist/Album/loop").c_str()), 0);
    // The name ends in .mp3, so its extension alone would let it in; it must be left out because
    // its target does not exist.
    ASSERT_EQ(symlink("gone.mp3", (root / "Artist/dangling.mp3").c_str()), 0);

    LiravaDebug::debug_flag = 4;
    // Walked with a trailing slash on purpose: the record paths are compared as exact text, so a
    // doubled slash would fail the test.
    walk(root.path() + "/");

    std::set<std::string> expected = {
        root / "Artist/Album/01-One.mp3", root / "Artist/Album/02-Two.MP3",
        root / "Artist/Album/03-Three.ogg", root / "Artist/Album/No Track Number.mp3",
        root / "Tagged/whatever.mp3"};
    EXPECT_EQ(record_paths(), expected);
    // Counts the entries themselves, which catches a song added twice through the loop link; the
    // set comparison above cannot.
    EXPECT_EQ(child_count(menu(host.d_root_q, MENU_ALL_TRACKS)), 5);
    EXPECT_EQ(host.d_root_q->d_num_bad_tags, 0);

    // Asserted rather than expected, because the next lines dereference the result. "01-One.mp3"
    // splits into track 1 and title "One".
    ASSERT_NE(filed("Artist", "Album", "One"), nullptr);
    EXPECT_EQ(filed("Artist", "Album", "One")->info->track, 1u);
    EXPECT_EQ(filed("Artist", "Album", "One")->info->flags & SONG_TYPE_MASK, 3504u);
    // The ogg type has no reader yet: named from its path.
    ASSERT_NE(filed("Artist", "Album", "Three"), nullptr);
    EXPECT_EQ(filed("Artist", "Album", "Three")->info->flags & SONG_TYPE_MASK,
              LiravaFileTypes::extension_id("OGG"));
    // Tags win over the path.
    ASSERT_NE(filed("Tag Artist", "Tag Album", "Tag Title"), nullptr);
    // The tagged file has no genre frame, so the default text is filed.
    EXPECT_STREQ(filed("Tag Artist", "Tag Album", "Tag Title")->info->genre, "Unknown");

    EXPECT_NE(out.find("Skipping file noextension - unknown type.\n"), std::string::npos);
    EXPECT_NE(out.find("already walked"), std::string::npos);
}

TEST_F(DirectoryWalkTest, SecondWalkOfAFiledLibraryReadsNothing) {
    root.write_file("Artist/Album/01-One.mp3", "x");
    walk(root.path());
    ASSERT_NE(filed("Artist", "Album", "One"), nullptr);
    // A second scanner on the same host, so it starts with the library the first walk filled.
    // walk() is not used below because it would run the fixture's own scanner.
    LiravaScan again(&host, host.d_scan_paths, 0, false, false, false, false);
    LiravaDebug::debug_flag = 10;
    testing::internal::CaptureStdout();
    std::string path = root.path();
    again.start_scan(path.data());
    std::string second = testing::internal::GetCapturedStdout();
    // Shows that the second walk did reach the file; without this, the missing "Comparing" would
    // also hold for a walk that did nothing.
    EXPECT_NE(second.find("Adding " + root / "Artist/Album/01-One.mp3"), std::string::npos);
    EXPECT_EQ(second.find("Comparing"), std::string::npos);
    EXPECT_EQ(child_count(menu(host.d_root_q, MENU_ALL_TRACKS)), 1);
}

TEST_F(DirectoryWalkTest, DeeplyNestedDirectoriesStopAtTheDepthLimit) {
    std::string deep;
    // Because of <=, this makes SCAN_MAX_DEPTH + 1 nested directories, so the limit is passed
    // before Artist/Album is reached.
    for (int i = 0; i <= SCAN_MAX_DEPTH; ++i) deep += "d/";
    root.write_file("Artist/Album/01-Shallow.mp3", "x");
    root.write_file(deep + "Artist/Album/01-Deep.mp3", "x");
    walk(root.path());
    // Reaching the limit gives up only that branch; songs elsewhere in the tree are still filed.
    EXPECT_NE(filed("Artist", "Album", "Shallow"), nullptr);
    EXPECT_EQ(filed("Artist", "Album", "Deep"), nullptr);
    EXPECT_NE(out.find("nested deeper than"), std::string::npos);
}

TEST_F(DirectoryWalkTest, MissingDirectoryIsReported) {
    walk(root / "missing");
    // Compared whole, so nothing else may be printed.
    EXPECT_EQ(out, "Can't open directory " + root / "missing" + "\n");
}

TEST_F(DirectoryWalkTest, AbortStopsTheWalk) {
    root.write_file("Artist/Album/01-One.mp3", "x");
    // The abort is requested before the walk begins, so start_scan must respect a request already
    // made and not clear it.
    host.abort_scan();
    walk(root.path());
    EXPECT_TRUE(record_paths().empty());
}

}  // namespace

namespace {

// The cover art of a directory is looked for once and recorded for each of
// its songs, also for those met after the walk came back from a subdirectory.
TEST_F(DirectoryWalkTest, EverySongOfADirectoryGetsItsCoverArt) {
    const std::string audio = "not really audio";
    for (const char* name : {"01-One.mp3", "02-Two.mp3", "03-Three.mp3", "04-Four.mp3"})
        root.write_file(std::string("Artist/Album/") + name, audio);
    root.write_file("Artist/Album/folder.png", "png");
    root.write_file("Artist/Album/Disc 2/01-Five.mp3", audio);
    // Named after its own directory, which is recorded with the SONG_ART_DIR flag and a field of 0
    // instead of a file number.
    root.write_file("Artist/Album/Disc 2/Disc 2.jpg", "jpeg");
    root.write_file("Artist/Other/01-Six.mp3", audio);
    walk(root.path());
    // Art belongs to one directory only: Disc 2 does not take over folder.png from its parent, and
    // Other, which has no picture, gets neither mark.
    struct Expected {
        const char* path;
        uint32_t field;
        bool directory_picture;
    } expected[] = {
        {"Artist/Album/01-One.mp3", 7, false},        {"Artist/Album/02-Two.mp3", 7, false},
        {"Artist/Album/03-Three.mp3", 7, false},      {"Artist/Album/04-Four.mp3", 7, false},
        {"Artist/Album/Disc 2/01-Five.mp3", 0, true}, {"Artist/Other/01-Six.mp3", 0, false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        // Serves as a lookup by path here: the flags checked below are those the walk left on the
        // song's record.
        _obj_info* info = host.d_root_q->alloc_song_info((root / e.path).c_str());
        EXPECT_EQ((info->flags & SONG_ART_FILE_MASK) >> SONG_ART_FILE_SHIFT, e.field);
        EXPECT_EQ((info->flags & SONG_ART_DIR) != 0, e.directory_picture);
    }
}

}  // namespace
