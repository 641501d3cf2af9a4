// Finding cover-art files beside the songs and naming the one recorded.

#include "tags/coverart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "library/library_text.h"
#include "tests/support/temp_dir.h"

namespace {

uint32_t art_field(const _obj_info& song) {
    return (song.flags & SONG_ART_FILE_MASK) >> SONG_ART_FILE_SHIFT;
}

// A malloc'd text, freed when it goes.
using MallocText = std::unique_ptr<char, decltype(&free)>;

// The caller owns the returned text, and the wrapper frees it even when an expectation fails. This
// form takes the table index directly and works with no file recorded in the flags.
MallocText art_file(const _obj_info& song, int index) {
    return MallocText(LiravaCoverArt::cover_art_file(&song, index), free);
}

// Without an index, the name comes from the field recorded in the song's flags.
MallocText art_file(const _obj_info& song) {
    return MallocText(LiravaCoverArt::cover_art_file(&song), free);
}

TEST(CoverArtLocate, FilesBesideTheSong) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        uint32_t field;
    };
    const Case cases[] = {
        {"the last name found wins", {"cover.jpg", "folder.png"}, 7},
        {"a thumbnail alone", {"cover.thm"}, 3},
        {"the first name", {"cover.jpg"}, 1},
        {"case matters", {"CoverArt.jpg", "COVER.JPG"}, 5},
        {"nothing", {"other.jpg"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* file : c.files) dir.write_file(file, "picture");
        _obj_info song{};
        // Bits outside the file field are set beforehand, so the last check can show that locate
        // leaves them alone whether or not it finds a file.
        song.flags = SONG_ART_ID3 | 0x12;
        EXPECT_EQ(LiravaCoverArt::locate(dir.path().c_str(), &song), c.field ? 1 : 0);
        EXPECT_EQ(art_field(song), c.field);
        EXPECT_EQ(song.flags & ~SONG_ART_FILE_MASK, SONG_ART_ID3 | 0x12);
    }
}

TEST(CoverArtLocate, FoundFileReplacesAnEarlierField) {
    TempDir dir;
    dir.write_file("folder.jpg", "picture");
    _obj_info song{};
    // The old value has to be cleared, not just or-ed over: 6 | 2 is still 6, which would keep
    // naming cover.png instead of folder.jpg.
    song.flags = 6u << SONG_ART_FILE_SHIFT;
    EXPECT_EQ(LiravaCoverArt::locate(dir.path().c_str(), &song), 1);
    EXPECT_EQ(art_field(song), 2u);
}

TEST(CoverArtLocate, PictureNamedAfterTheDirectory) {
    TempDir root;
    std::string album = root / "x/Artist/Album";
    root.write_file("x/Artist/Album/Album.jpg", "picture");
    // A trailing slash must not count as an empty last component; both spellings have to lead to
    // Album.jpg.
    for (const std::string& directory : {album, album + "/"}) {
        SCOPED_TRACE(directory);
        _obj_info song{};
        song.flags = SONG_ART_TAG | SONG_IN_LIBRARY | 0x34;
        EXPECT_EQ(LiravaCoverArt::locate(directory.c_str(), &song), 1);
        // Comparing the whole word also proves that the file field stays zero, since this picture
        // is marked by SONG_ART_DIR alone.
        EXPECT_EQ(song.flags, SONG_ART_DIR | SONG_ART_TAG | SONG_IN_LIBRARY | 0x34);
    }

    // A file of the table takes precedence: the directory's picture is not
    // looked for.
    root.write_file("x/Artist/Album/cover.png", "picture");
    _obj_info song{};
    EXPECT_EQ(LiravaCoverArt::locate(album.c_str(), &song), 1);
    // Album.jpg is still there, yet SONG_ART_DIR is absent: only the field for cover.png, index 5
    // plus one, is set.
    EXPECT_EQ(song.flags, 6u << SONG_ART_FILE_SHIFT);

    // Without a "/" there is no last component to look for.
    _obj_info relative{};
    EXPECT_EQ(LiravaCoverArt::locate("Album", &relative), 0);
    EXPECT_EQ(relative.flags, 0u);
}

TEST(CoverArtFile, PathOfTheRecordedName) {
    ScopedTextPool pool;
    _obj_info song{};
    song.path = pool_text("/music/Artist/Album/song.mp3");
    EXPECT_STREQ(art_file(song, 0).get(), "/music/Artist/Album/cover.jpg");
    EXPECT_STREQ(art_file(song, 6).get(), "/music/Artist/Album/folder.png");
    // Indexes run from 0 to 6. A field of zero would give -1, and 7 is one past the last name.
    EXPECT_EQ(art_file(song, -1), nullptr);
    EXPECT_EQ(art_file(song, 7), nullptr);

    struct Case {
        uint32_t field;
        const char* file;  // null: none
    };
    const Case cases[] = {
        {0, nullptr},
        {1, "/music/Artist/Album/cover.jpg"},
        {5, "/music/Artist/Album/CoverArt.jpg"},
        {7, "/music/Artist/Album/folder.png"},
        {8, nullptr},
        {15, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // SONG_ART_DIR is set in each case to show that it yields no path by itself: field 0 still
        // gives null, while field 5 gives index 4, CoverArt.jpg.
        song.flags = SONG_ART_DIR | (c.field << SONG_ART_FILE_SHIFT);
        MallocText file = art_file(song);
        if (c.file) {
            EXPECT_STREQ(file.get(), c.file);
        } else {
            EXPECT_EQ(file, nullptr);
        }
    }
}

TEST(CoverArtFile, SongsWithoutADirectory) {
    ScopedTextPool pool;
    _obj_info song{};
    EXPECT_EQ(art_file(song, 0), nullptr);
    song.path = pool_text("song.mp3");
    // With no directory to keep, the result is the bare table name, whereas a song with no path at
    // all gives null.
    EXPECT_STREQ(art_file(song, 1).get(), "folder.jpg");
}

}  // namespace
