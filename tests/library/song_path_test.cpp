// A record's path kept as its pooled folder and name.

#include "library/song_path.h"

#include <gtest/gtest.h>

#include <string>

#include "library/hash.h"
#include "library/library_text.h"
#include "library/stringhash.h"

namespace {

// Checks that a path kept as two pooled texts reads back unchanged. Assignment cuts the path after
// its last slash, so the folder keeps the slash and joining the two parts restores the path.
// Equality and hash must still behave as if the whole text were stored. The text pool is declared
// first in each test, so it outlives the paths that use it.
TEST(SongPath, KeepsEveryKindOfPathWhole) {
    ScopedTextPool pool;
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/music/Artist/Album/01 Song.mp3", "/music/Artist/Album/", "01 Song.mp3"},
        {"song.mp3", "", "song.mp3"},
        {"/top.flac", "/", "top.flac"},
        {"http://radio.example:8000/", "http://radio.example:8000/", ""},
        {"http://radio.example/live", "http://radio.example/", "live"},
        {"", "", ""},
        {"/music/Bj\xc3\xb6rk/\xe9t\xe9.ogg", "/music/Bj\xc3\xb6rk/", "\xe9t\xe9.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SongPath path;
        path = c.path;
        // Even the empty path counts as set; what makes a SongPath false is null, as the last test
        // shows.
        ASSERT_TRUE(path);
        EXPECT_EQ(path.str(), c.path);
        EXPECT_STREQ(path.folder(), c.folder);
        EXPECT_STREQ(path.name(), c.name);
        EXPECT_TRUE(path.equals(c.path));
        // The hash has to match that of the unsplit text, so a lookup can start from a plain
        // string.
        EXPECT_EQ(path.hash(), LiravaStringHash::hash_fun(c.path));
        EXPECT_FALSE(path.equals((std::string(c.path) + "x").c_str()));
        EXPECT_FALSE(path.equals("x"));
    }
}

TEST(SongPath, SongsOfOneFolderShareItsText) {
    ScopedTextPool pool;
    SongPath first, second, again;
    first = "/music/A/B/1.mp3";
    second = "/music/A/B/2.mp3";
    again = std::string("/music/A/B/") + "1.mp3";
    // This compares addresses, not characters: both paths point to one pooled folder text.
    EXPECT_EQ(first.folder(), second.folder());
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == second);
    unsigned long texts = pool.pool().get_count();
    SongPath third;
    third = "/music/A/B/3.mp3";
    EXPECT_EQ(pool.pool().get_count(), texts + 1) << "only the name is new";
}

TEST(SongPath, NoPathIsNothing) {
    ScopedTextPool pool;
    SongPath path;
    EXPECT_FALSE(path);
    EXPECT_EQ(path.str(), "");
    EXPECT_STREQ(path.folder(), "");
    EXPECT_EQ(path.name(), nullptr);
    EXPECT_FALSE(path.equals(""));
    path = "/music/a.mp3";
    path = nullptr;
    EXPECT_FALSE(path);
}

}  // namespace
