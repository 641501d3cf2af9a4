// Cover art looked for among the names a directory walk has read gives what a
// stat of each candidate gives.

#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/directory_listing.h"
#include "tags/coverart.h"
#include "tests/support/temp_dir.h"

namespace {

// Makes `entry` in `dir`: "d:name" a directory, "l:name" a link to a file,
// "x:name" a link to nothing, else a file.
void make_entry(const TempDir& root, const std::string& dir, const std::string& entry) {
    namespace fs = std::filesystem;
    std::string kind = entry.substr(0, 2);
    if (kind == "d:") {
        fs::create_directory(dir + "/" + entry.substr(2));
    } else if (kind == "l:") {
        // The link's target is written to the temporary root, outside `dir`, so its own name does
        // not turn up in the listing as another candidate.
        fs::create_symlink(root.write_file("target.jpg", "picture"), dir + "/" + entry.substr(2));
    } else if (kind == "x:") {
        fs::create_symlink(root / "nowhere.jpg", dir + "/" + entry.substr(2));
    } else {
        // write_file takes a path relative to the root, so the root's path and the slash after it
        // are cut from `dir` first.
        root.write_file(dir.substr(root.path().size() + 1) + "/" + entry, "picture");
    }
}

// Each case runs three ways: with a stat of each candidate, with the typed listing, and with a
// listing whose types are unknown. `field` is the number of the table name found, 0 for none;
// `picture` tells whether a file named after the directory was found instead.
TEST(CoverArtListing, SameAsTheStatProbe) {
    struct Case {
        const char* name;
        const char* directory;  // under the temporary root
        std::vector<std::string> entries;
        int field;
        bool picture;
    };
    // A name counts when something exists behind it: a directory called cover.png gives 6, but a
    // dangling link gives 0. Names must match in case and spelling, so "STRASSE.jpg" does not
    // stand for "Straße".
    const Case cases[] = {
        {"the last name found wins",
         "Artist/Album",
         {"cover.jpg", "folder.png", "a.mp3"},
         7,
         false},
        {"another case is not the name", "Artist/Album", {"COVER.JPG", "Folder.jpg"}, 0, false},
        {"a link to a picture", "Artist/Album", {"l:folder.thm"}, 4, false},
        {"a dangling link", "Artist/Album", {"x:cover.jpg"}, 0, false},
        {"a directory by the name", "Artist/Album", {"d:cover.png"}, 6, false},
        {"the directory's picture", "Artist/Album", {"Album.jpg", "other.jpg"}, 0, true},
        {"the directory's picture in another case", "Artist/Album", {"ALBUM.jpg"}, 0, false},
        {"a table name wins over it", "Artist/Album", {"Album.jpg", "CoverArt.jpg"}, 5, false},
        {"a non-ASCII directory", "Artist/Björk", {"Björk.jpg", "BJÖRK.JPG"}, 0, true},
        {"a folded spelling", "Artist/Straße", {"STRASSE.jpg", "strasse.jpg"}, 0, false},
        {"nothing", "Artist/Album", {"other.jpg", "song.mp3"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        // Writing the song creates the directories above it; cutting its path at the last slash
        // leaves the directory to probe.
        std::string dir = root.write_file(std::string(c.directory) + "/song.mp3", "");
        dir.erase(dir.rfind('/'));
        for (const std::string& entry : c.entries) make_entry(root, dir, entry);

        std::vector<DirectoryEntry> listing;
        ASSERT_TRUE(read_directory_listing(dir.c_str(), &listing));
        // The directory is given with and without a final slash, and both forms must lead to the
        // same candidates.
        for (const std::string& directory : {dir, dir + "/"}) {
            SCOPED_TRACE(directory);
            LiravaCoverArt::Probe stat_probe = LiravaCoverArt::probe(directory.c_str());
            LiravaCoverArt::Probe listed = LiravaCoverArt::probe(directory.c_str(), listing);
            EXPECT_EQ(stat_probe.file_field, c.field);
            EXPECT_EQ(stat_probe.directory_picture, c.picture);
            EXPECT_EQ(listed.file_field, c.field);
            EXPECT_EQ(listed.directory_picture, c.picture);
        }

        // A file system that gives no types: every listed name is asked.
        for (DirectoryEntry& entry : listing) entry.type = DT_UNKNOWN;
        // With no type to go by, the probe has to find out for itself that a link dangles.
        LiravaCoverArt::Probe untyped = LiravaCoverArt::probe(dir.c_str(), listing);
        EXPECT_EQ(untyped.file_field, c.field);
        EXPECT_EQ(untyped.directory_picture, c.picture);
    }
}

}  // namespace
