// Filing songs under the menus: categories, sibling order, playlists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// Files songs made from a few texts into a fresh queue and checks where they land: below which
// category levels, in which sibling order, and with which flags and song count. The MENU_CASES
// table feeds one parameterised test that compares the path below a single menu with a list of
// Level values; the remaining tests compare child titles, track numbers or record pointers. The
// set-up order matters: the pool comes first because songs need it for their texts, then the
// queue, then the guard that frees the records while the queue still exists. Menus are added
// before the song is filed.
struct Level {
    std::string title;
    uint32_t flags;  // without NODE_FIRST_CHILD
    // Compares title and flags together, which lets EXPECT_EQ check a whole path as one vector
    // comparison.
    bool operator==(const Level&) const = default;
};

// GoogleTest picks this up to print a level when a comparison fails. The stream goes back to
// decimal at the end, so numbers printed after a level are not shown in hex.
std::ostream& operator<<(std::ostream& out, const Level& level) {
    return out << "{\"" << level.title << "\", 0x" << std::hex << level.flags << std::dec << "}";
}

// The titles and flags from a menu's first child down to the first leaf.
std::vector<Level> first_path_below(const _object* menu) {
    std::vector<Level> path;
    // Follows child links only and never looks at siblings, which is enough while a menu holds a
    // single song. A menu without children gives an empty path, the form in which the table says
    // that a song stays out.
    for (const _object* node = menu->child; node; node = node->child) {
        // Every node on this path is the first child of the one above it, so the bit would be set
        // at each level and tell nothing. Masking it keeps the expected tables short.
        path.push_back({node_title_text(node), node_flags_load(node) & ~NODE_FIRST_CHILD});
    }
    return path;
}

std::vector<uint32_t> tracks_of(const _object* parent) {
    std::vector<uint32_t> tracks;
    // A track word also holds the play count, so 0x30003 is reported as track 3. Each child must
    // have a record, as info is read without a check.
    for (const _object* child : children(parent))
        tracks.push_back(child->info->track & TRACK_NUMBER_MASK);
    return tracks;
}

constexpr uint32_t CAT = NODE_CATEGORY;
// In the table this sits on the level that directly holds one album's songs. Under artist/album
// that is "Gold"; under album/artist "Gold" is a plain category and "Abba" below it has the flag.
constexpr uint32_t TRK = NODE_TRACK_ORDER;
constexpr uint32_t ENT = NODE_ENTRY;
constexpr uint32_t JOINED = NODE_ENTRY | NODE_JOINED_TITLE;  // an All Tracks entry

// The records after this one differ from it in their path and in one text, so a changed result in
// the table can be put down to that text.
const SongTexts FULL = {"/m/1.mp3", "Abba", "Gold", "Waterloo", 1, "Pop", "1974"};
const SongTexts NO_GENRE = {"/m/2.mp3", "Abba", "Gold", "Waterloo", 1, nullptr, "1974"};
const SongTexts NO_YEAR = {"/m/3.mp3", "Abba", "Gold", "Waterloo", 1, "Pop", nullptr};
const SongTexts NO_ARTIST = {"/m/4.mp3", nullptr, "Gold", "Waterloo", 1, "Pop", "1974"};
const SongTexts NO_ALBUM = {"/m/5.mp3", "Abba", nullptr, "Waterloo", 1, "Pop", "1974"};
const SongTexts NO_TITLE = {"/m/6.mp3", "Abba", "Gold", nullptr, 1, "Pop", "1974"};
// Holds the placeholder as a real title instead of null. The two are not interchangeable
// everywhere: the table keeps this song out of the artist/album menu but files it under artist,
// just as it does a null title there.
const SongTexts NA_TITLE = {"/m/7.mp3", "Abba", "Gold", "[N/A]", 1, "Pop", "1974"};

struct MenuCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    const SongTexts* song;
    // Given without NODE_CATEGORY, which the test adds when it creates the menu.
    uint32_t menu_type;
    std::vector<Level> expected;  // empty: the song stays out of the menu
};

// clang-format off
const MenuCase MENU_CASES[] = {
    {"artist", &FULL, MENU_ARTIST, {{"Abba", CAT}, {"Waterloo", ENT}}},
    {"album", &FULL, MENU_ALBUM, {{"Gold", TRK}, {"Waterloo", ENT}}},
    {"genre", &FULL, MENU_GENRE, {{"Pop", CAT}, {"Waterloo", ENT}}},
    {"playlists", &FULL, MENU_PLAYLIST, {}},
    {"year", &FULL, MENU_YEAR, {{"1974", CAT}, {"Waterloo", ENT}}},
    {"artist_album", &FULL, MENU_ARTIST_ALBUM, {{"Abba", CAT}, {"Gold", TRK}, {"Waterloo", ENT}}},
    {"genre_artist", &FULL, MENU_GENRE_ARTIST, {{"Pop", CAT}, {"Abba", CAT}, {"Waterloo", ENT}}},
    {"genre_album", &FULL, MENU_GENRE_ALBUM, {{"Pop", CAT}, {"Gold", TRK}, {"Waterloo", ENT}}},
    {"genre_artist_album", &FULL, MENU_GENRE_ARTIST_ALBUM,
     {{"Pop", CAT}, {"Abba", CAT}, {"Gold", TRK}, {"Waterloo", ENT}}},
    {"year_artist", &FULL, MENU_YEAR_ARTIST, {{"1974", CAT}, {"Abba", CAT}, {"Waterloo", ENT}}},
    {"year_artist_album", &FULL, MENU_YEAR_ARTIST_ALBUM,
     {{"1974", CAT}, {"Abba", CAT}, {"Gold", TRK}, {"Waterloo", ENT}}},
    {"album_artist", &FULL, MENU_ALBUM_ARTIST, {{"Gold", CAT}, {"Abba", TRK}, {"Waterloo", ENT}}},
    {"all_tracks", &FULL, MENU_ALL_TRACKS, {{"Abba / Waterloo", JOINED}}},
    // A type with several bits is filed by the first in the testing order.
    {"playlist_bit_wins", &FULL, MENU_PLAYLIST | MENU_ARTIST, {}},
    {"all_tracks_bit_wins", &FULL, MENU_ALL_TRACKS | MENU_ARTIST, {{"Abba / Waterloo", JOINED}}},

    {"no_genre_genre", &NO_GENRE, MENU_GENRE, {}},
    {"no_genre_genre_artist", &NO_GENRE, MENU_GENRE_ARTIST, {}},
    {"no_genre_genre_album", &NO_GENRE, MENU_GENRE_ALBUM, {}},
    {"no_genre_genre_artist_album", &NO_GENRE, MENU_GENRE_ARTIST_ALBUM, {}},
    {"no_genre_artist", &NO_GENRE, MENU_ARTIST, {{"Abba", CAT}, {"Waterloo", ENT}}},
    {"no_year_year", &NO_YEAR, MENU_YEAR, {}},
    {"no_year_year_artist", &NO_YEAR, MENU_YEAR_ARTIST, {}},
    {"no_year_year_artist_album", &NO_YEAR, MENU_YEAR_ARTIST_ALBUM, {}},
    {"no_artist_artist", &NO_ARTIST, MENU_ARTIST, {}},
    {"no_artist_all_tracks", &NO_ARTIST, MENU_ALL_TRACKS, {}},
    {"no_artist_artist_album", &NO_ARTIST, MENU_ARTIST_ALBUM, {{"[N/A]", CAT}, {"Gold", TRK}, {"Waterloo", ENT}}},
    {"no_artist_year_artist", &NO_ARTIST, MENU_YEAR_ARTIST, {{"1974", CAT}, {"[N/A]", CAT}, {"Waterloo", ENT}}},
    {"no_artist_album_artist", &NO_ARTIST, MENU_ALBUM_ARTIST, {{"Gold", CAT}, {"[N/A]", TRK}, {"Waterloo", ENT}}},
    {"no_album_album", &NO_ALBUM, MENU_ALBUM, {}},
    {"no_album_artist_album", &NO_ALBUM, MENU_ARTIST_ALBUM, {{"Abba", CAT}, {"[N/A]", TRK}, {"Waterloo", ENT}}},
    {"no_album_album_artist", &NO_ALBUM, MENU_ALBUM_ARTIST, {{"[N/A]", CAT}, {"Abba", TRK}, {"Waterloo", ENT}}},
    {"no_title_all_tracks", &NO_TITLE, MENU_ALL_TRACKS, {}},
    {"no_title_artist", &NO_TITLE, MENU_ARTIST, {{"Abba", CAT}, {"[N/A]", ENT}}},
    {"na_title_artist_album", &NA_TITLE, MENU_ARTIST_ALBUM, {}},
    {"na_title_artist", &NA_TITLE, MENU_ARTIST, {{"Abba", CAT}, {"[N/A]", ENT}}},
};
// clang-format on

class MenuFiling : public testing::TestWithParam<MenuCase> {};

// Runs once per table row, with one menu and one song, so the path below the menu and the song
// count depend on nothing but that row.
TEST_P(MenuFiling, FilesUnderTheMenusLevels) {
    ScopedTextPool pool;
    const MenuCase& c = GetParam();
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _object* menu = queue.add_menu_node("Menu", c.menu_type | NODE_CATEGORY);
    _obj_info* info = make_song(queue, *c.song);

    testing::internal::CaptureStdout();  // missing titles are reported
    // The null playlist name asks for filing in the library menus. The result is 1 even for rows
    // whose song stays out of the menu, and the record is marked SONG_IN_LIBRARY in those rows
    // too, so neither tells whether an entry was made.
    EXPECT_EQ(queue.add_child_node(info, nullptr), 1);
    // Ends the capture before the tree is checked, so that failure messages from the checks below
    // reach the console.
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(first_path_below(menu), c.expected);
    EXPECT_EQ(queue.d_num_songs, c.expected.empty() ? 0 : 1);
    EXPECT_TRUE(info->flags & SONG_IN_LIBRARY);
    // The song list has an element 0 only if an entry was made. That entry must point at the very
    // record that was filed, not at a copy.
    if (!c.expected.empty()) {
        EXPECT_EQ(queue.d_song_list[0]->info, info);
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuFiling, testing::ValuesIn(MENU_CASES),
                         [](const testing::TestParamInfo<MenuCase>& info) {
                             // Gives names such as
                             // Menus/MenuFiling.FilesUnderTheMenusLevels/artist, so a single row
                             // can be picked with a test filter.
                             return std::string(info.param.name);
                         });

struct TitleOrderCase {
    std::vector<std::string> filed;
    bool ignore_case;
    std::vector<std::string> expected;
};

TEST(SiblingOrder, TitlesSortByteWiseOrIgnoringCase) {
    // In the second case "A" goes before "b", then "a" equals "A" and goes before it, giving a, A,
    // b. In the case with accents the first byte is 0xc3, or 195, and sorts after 'z' at 122; as a
    // signed char it would be negative and come first.
    const TitleOrderCase cases[] = {
        {{"b", "A", "a"}, false, {"A", "a", "b"}},
        {{"b", "A", "a"}, true, {"a", "A", "b"}},  // an equal title goes before the one there
        {{"Zoo", "apple", "Mango"}, false, {"Mango", "Zoo", "apple"}},
        {{"Zoo", "apple", "Mango"}, true, {"apple", "Mango", "Zoo"}},
        {{"\xc3\xa9t\xc3\xa9", "zebra"},
         false,
         {"zebra", "\xc3\xa9t\xc3\xa9"}},  // bytes compare unsigned
        {{"c", "b", "a", "d"}, false, {"a", "b", "c", "d"}},
    };
    for (const TitleOrderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.filed) + (c.ignore_case ? " ignoring case" : ""));
        ScopedTextPool pool;
        LiravaQueue queue("Music Library", QUEUE_REPEAT);
        FreeRecordsAtEnd records_go(queue);
        _object* menu = queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
        // Set before the first song is filed, so one rule holds for all the comparisons in a case.
        queue.set_ignore_case(c.ignore_case);
        int n = 0;
        for (const std::string& title : c.filed) {
            std::string path = "/m/" + std::to_string(n++);
            // The shared artist "X" gathers all songs in one category, so menu->child is the node
            // whose children are being ordered. The counter gives each song a path of its own.
            queue.add_child_node(make_song(queue, {path.c_str(), "X", nullptr, title.c_str()}),
                                 nullptr);
        }
        EXPECT_EQ(child_titles(menu->child), c.expected);
        // The cases insert at the front, in the middle and at the end of a list, so the links are
        // checked after each kind of insertion.
        expect_links_consistent(queue);
    }
}

// Looks at record pointers, because the two titles read the same and could not show which song
// came first.
TEST(SiblingOrder, EqualTitlesPutTheLaterSongFirst) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _object* menu = queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    _obj_info* first = make_song(queue, {"/m/1", "X", nullptr, "same"});
    _obj_info* second = make_song(queue, {"/m/2", "X", nullptr, "same"});
    queue.add_child_node(first, nullptr);
    queue.add_child_node(second, nullptr);
    std::vector<_object*> entries = children(menu->child);
    // Stops the test here if an entry is absent, as the lines below index the vector.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->info, second);
    EXPECT_EQ(entries[1]->info, first);
}

struct TrackOrderCase {
    std::vector<uint32_t> filed;  // whole track words: play counts above bit 16
    std::vector<uint32_t> expected;
};

TEST(SiblingOrder, AlbumsOrderByTrackNumber) {
    // In the second case the masked tracks are 3, 2 and 1. Comparing whole words would put 2 ahead
    // of 0x10001 and give 2, 1, 3. The case of three sevens only shows that equal numbers are all
    // kept; which one comes first is tested separately.
    const TrackOrderCase cases[] = {
        {{3, 1, 2, 0}, {0, 1, 2, 3}},
        {{0x30003, 2, 0x10001}, {1, 2, 3}},  // play counts do not count
        {{7, 7, 7}, {7, 7, 7}},
    };
    for (const TrackOrderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.filed));
        ScopedTextPool pool;
        LiravaQueue queue("Music Library", QUEUE_REPEAT);
        FreeRecordsAtEnd records_go(queue);
        _object* menu = queue.add_menu_node("Album", MENU_ALBUM | NODE_CATEGORY);
        int n = 0;
        for (uint32_t track : c.filed) {
            // The counter goes up before the title is made, so the tracks 3, 1, 2, 0 get the
            // titles y, x, w, v. Sorted by title they would read 0, 2, 1, 3 instead of 0, 1, 2, 3.
            std::string path = "/m/" + std::to_string(n++);
            // Titles in reverse order, so a title sort would show.
            std::string title = std::string(1, static_cast<char>('z' - n));
            queue.add_child_node(
                make_song(queue, {path.c_str(), "X", "Gold", title.c_str(), track}), nullptr);
        }
        EXPECT_EQ(tracks_of(menu->child), c.expected);
    }
}

// Track 6 is filed first, then "a" and "b" with track 5 each go in ahead of it. "b" ends up before
// "a", so a tie is settled by filing order and not by title.
TEST(SiblingOrder, EqualTracksPutTheLaterSongFirst) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _object* menu = queue.add_menu_node("Album", MENU_ALBUM | NODE_CATEGORY);
    _obj_info* earlier = make_song(queue, {"/m/1", "X", "Gold", "a", 5});
    _obj_info* later = make_song(queue, {"/m/2", "X", "Gold", "b", 5});
    queue.add_child_node(make_song(queue, {"/m/3", "X", "Gold", "c", 6}), nullptr);
    queue.add_child_node(earlier, nullptr);
    queue.add_child_node(later, nullptr);
    std::vector<_object*> entries = children(menu->child);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->info, later);
    EXPECT_EQ(entries[1]->info, earlier);
}

// "Abba" joins the category that "ABBA" created, and the title of that category does not change.
// This happens without a call to set_ignore_case.
TEST(Categories, MatchIgnoringCaseAndKeepTheFirstSpelling) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _object* menu = queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    queue.add_child_node(make_song(queue, {"/m/1", "ABBA", nullptr, "Waterloo"}), nullptr);
    queue.add_child_node(make_song(queue, {"/m/2", "Abba", nullptr, "SOS"}), nullptr);
    queue.add_child_node(make_song(queue, {"/m/3", "Blondie", nullptr, "Atomic"}), nullptr);
    EXPECT_EQ(child_titles(menu), (std::vector<std::string>{"ABBA", "Blondie"}));
    EXPECT_EQ(child_titles(menu->child), (std::vector<std::string>{"SOS", "Waterloo"}));
}

// A null album matches no existing category, not even the "[N/A]" one made for the song before.
// Two songs by "X" without an album therefore give two albums of one song each, while the artist
// level is still shared.
TEST(Categories, EveryMissingFieldGetsANotAvailableCategoryOfItsOwn) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _object* menu = queue.add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
    testing::internal::CaptureStdout();
    queue.add_child_node(make_song(queue, {"/m/1", "X", nullptr, "one"}), nullptr);
    queue.add_child_node(make_song(queue, {"/m/2", "X", nullptr, "two"}), nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    // Searches within the output instead of comparing all of it, so the test does not depend on
    // how often the message is printed.
    EXPECT_NE(output.find("match: Null search string!\n"), std::string::npos);
    ASSERT_EQ(child_titles(menu), (std::vector<std::string>{"X"}));
    std::vector<_object*> albums = children(menu->child);
    ASSERT_EQ(albums.size(), 2u);
    for (_object* album : albums) {
        EXPECT_STREQ(album->title, "[N/A]");
        EXPECT_EQ(children(album).size(), 1u);
    }
}

// The count is of entries, not records: one song in two menus makes 2. Filing it again still
// returns 1 but adds no entry.
TEST(Filing, TheSameSongIsFiledOnce) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    _obj_info* info = make_song(queue, FULL);
    EXPECT_EQ(queue.add_child_node(info, nullptr), 1);
    EXPECT_EQ(queue.d_num_songs, 2);
    EXPECT_EQ(queue.add_child_node(info, nullptr), 1);
    EXPECT_EQ(queue.d_num_songs, 2);
}

TEST(Filing, UnknownMenuTypeIsReported) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _object* menu = queue.add_menu_node("Odd", 0x40000000 | NODE_CATEGORY);
    testing::internal::CaptureStdout();
    queue.add_child_node(make_song(queue, FULL), nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    // The printed number holds the type bits alone, without the NODE_CATEGORY given to
    // add_menu_node. The song has all its texts, so no report of a missing one gets into this
    // exact comparison.
    EXPECT_EQ(output, "No support for menu type 0x40000000\n");
    EXPECT_EQ(menu->child, nullptr);
}

TEST(AllTracks, TitleOrderFollowsTheModeAtFilingTime) {
    struct Case {
        bool title_first;
        const char* expected;
    };
    for (const Case& c : {Case{false, "Abba / Waterloo"}, Case{true, "Waterloo / Abba"}}) {
        ScopedTextPool pool;
        LiravaQueue queue("Music Library", QUEUE_REPEAT);
        FreeRecordsAtEnd records_go(queue);
        _object* menu = queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        queue.set_all_tracks_display_mode(c.title_first);
        _obj_info* song = make_song(queue, FULL);
        // Counted after make_song has pooled the song's own texts, so any increase would come from
        // filing.
        unsigned long texts = pool.pool().get_count();
        queue.add_child_node(song, nullptr);
        EXPECT_EQ(pool.pool().get_count(), texts) << "the joined title is not kept as a text";
        // Switches to the opposite mode before the title is read. A title that followed the
        // current mode would now come out the other way round and fail the check.
        queue.set_all_tracks_display_mode(!c.title_first);  // later changes leave it alone
        ASSERT_NE(menu->child, nullptr);
        EXPECT_EQ(node_title_text(menu->child), c.expected);
    }
}

// "Mix" is filled in the order c, a, b, which no title sort would give. The second c is turned
// away, yet the call returns 1 like the others.
TEST(Playlists, KeepFilingOrderAndRefuseDuplicates) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    queue.set_all_tracks_display_mode(1);  // playlists read artist first all the same
    _object* menu = queue.add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
    _obj_info* c = make_song(queue, {"/m/c", "Xc", nullptr, "c"});
    _obj_info* a = make_song(queue, {"/m/a", "Xa", nullptr, "a"});
    _obj_info* b = make_song(queue, {"/m/b", "Xb", nullptr, "b"});
    for (_obj_info* info : {c, a, b, c}) EXPECT_EQ(queue.add_child_node(info, "Mix"), 1);
    queue.add_child_node(a, "Another");

    // The playlists themselves are sorted by title, unlike the songs in them: "Another" was
    // created last and comes first.
    EXPECT_EQ(child_titles(menu), (std::vector<std::string>{"Another", "Mix"}));
    _object* mix = child_titled(menu, "Mix");
    // A playlist node has NODE_ENTRY and no NODE_CATEGORY, so that flag alone does not tell a song
    // from a playlist.
    EXPECT_EQ(node_flags_load(mix) & ~NODE_FIRST_CHILD, NODE_ENTRY);
    EXPECT_EQ(child_titles(mix), (std::vector<std::string>{"Xc / c", "Xa / a", "Xb / b"}));
    // Three entries in "Mix" and one in "Another"; song a counts twice and the refused c adds
    // nothing.
    EXPECT_EQ(queue.d_num_songs, 4);
    for (_obj_info* info : {a, b, c}) {
        EXPECT_TRUE(info->flags & SONG_IN_PLAYLIST);
        EXPECT_FALSE(info->flags & SONG_IN_LIBRARY);
    }
}

// An artist menu is no substitute: with a playlist name given, the song is not filed there either.
// This is the case where add_child_node returns 0, and the record is left without any in-tree
// flag.
TEST(Playlists, WithoutAPlaylistMenuNothingIsFiled) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    _obj_info* info = make_song(queue, FULL);
    testing::internal::CaptureStdout();
    EXPECT_EQ(queue.add_child_node(info, "Mix"), 0);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "No Playlist menu found!\n");
    EXPECT_EQ(queue.d_num_songs, 0);
    EXPECT_EQ(info->flags & SONG_IN_TREE_MASK, 0u);
}

}  // namespace
