// Taking songs out of the library as the folder watcher does: the nodes that
// show them in every menu and playlist, the categories left empty, the song
// list and the path hash; and a playlist removed by name.

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

class Unfiling : public testing::Test {
  protected:
    Unfiling() {
        all_tracks = queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        artists = queue.add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
        playlists = queue.add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
        first = file({"/m/1.mp3", "Abba", "Gold", "Waterloo"});
        second = file({"/m/2.mp3", "Abba", "Gold", "Fernando"});
        lone = file({"/m/3.mp3", "Blur", "Parklife", "Girls"});
        queue.add_child_node(first, "Mix");
        queue.add_child_node(lone, "Mix");
        queue.sort_songs();
    }
    _obj_info* file(const SongTexts& texts) {
        _obj_info* info = make_song(queue, texts);
        queue.add_child_node(info, nullptr);
        return info;
    }

    ScopedTextPool pool;
    LiravaQueue queue{"Music Library", QUEUE_REPEAT};
    FreeRecordsAtEnd free_records{queue};
    _object* all_tracks;
    _object* artists;
    _object* playlists;
    _obj_info* first;
    _obj_info* second;
    _obj_info* lone;
};

TEST_F(Unfiling, SongsLeaveEveryMenuAndPlaylistAndTheCategoriesTheyEmptied) {
    const unsigned long unfiles = queue.d_unfile_count.load();
    _object* blur = child_titled(artists, "Blur");
    _object* girls = child_titled(all_tracks, "Blur / Girls");
    queue.unfile_records({second, lone});

    EXPECT_EQ(child_titles(all_tracks), (std::vector<std::string>{"Abba / Waterloo"}));
    EXPECT_EQ(child_titles(artists), std::vector<std::string>{"Abba"}) << "Blur had no song left";
    EXPECT_EQ(child_titles(child_titled(child_titled(artists, "Abba"), "Gold")),
              std::vector<std::string>{"Waterloo"});
    EXPECT_EQ(child_titles(child_titled(playlists, "Mix")),
              std::vector<std::string>{"Abba / Waterloo"});
    EXPECT_EQ(song_list(queue), entries_in_tree_order(queue));
    expect_links_consistent(queue);
    EXPECT_GT(queue.d_unfile_count.load(), unfiles) << "windows that keep nodes look again";
    // Kept, marked, until the next clear: a window may still hold them.
    EXPECT_TRUE(node_has(blur, NODE_RETIRED));
    EXPECT_TRUE(node_has(girls, NODE_RETIRED));
    EXPECT_EQ(girls->info, lone);

    // Out of the path hash, not in a tree, still readable; the path files afresh.
    EXPECT_EQ(queue.find_record("/m/3.mp3"), nullptr);
    EXPECT_EQ(queue.find_record("/m/1.mp3"), first);
    EXPECT_EQ(lone->flags & SONG_IN_TREE_MASK, 0u);
    EXPECT_STREQ(lone->title, "Girls");
    _obj_info* again = file({"/m/3.mp3", "Blur", "Parklife", "Girls (Live)"});
    EXPECT_NE(again, lone);
    EXPECT_EQ(child_titles(artists), (std::vector<std::string>{"Abba", "Blur"}));

    // The last song of a playlist takes the playlist with it.
    queue.unfile_records({first});
    EXPECT_EQ(child_titles(playlists), std::vector<std::string>{});
    expect_links_consistent(queue);

    // A clear frees the retired nodes with the rest (the sanitizers see a
    // leak or a double free).
    queue.clear_queue(1);
}

TEST_F(Unfiling, APlaylistIsRemovedByNameAndItsSongsStayFiled) {
    EXPECT_TRUE(queue.remove_playlist("MIX"));
    EXPECT_EQ(child_titles(playlists), std::vector<std::string>{});
    EXPECT_EQ(child_titles(all_tracks).size(), 3u);
    EXPECT_EQ(song_list(queue), entries_in_tree_order(queue));
    EXPECT_FALSE(queue.remove_playlist("Mix"));
    expect_links_consistent(queue);
}

}  // namespace
