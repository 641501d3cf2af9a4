// Menus of a song tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// Adds menus up to the limit, then one more. The printed maximum of 10 makes the loop run for
// "Menu 0" to "Menu 9".
TEST(Menus, ChildListShowsNewestFirstAndTheEleventhIsRefused) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    std::vector<std::string> names;
    for (int i = 0; i < QUEUE_MAX_MENUS; i++) {
        names.push_back("Menu " + std::to_string(i));
        ASSERT_NE(queue.add_menu_node(names.back().c_str(), MENU_ARTIST | NODE_CATEGORY), nullptr);
    }
    // The child list of the head runs opposite to the order of adding: "Menu 9" is the first child
    // and "Menu 0" the last. d_menus keeps the order of adding, so the same menu sits at opposite
    // ends of the two.
    std::vector<std::string> newest_first(names.rbegin(), names.rend());
    EXPECT_EQ(child_titles(queue.get_head()), newest_first);
    for (int i = 0; i < QUEUE_MAX_MENUS; i++) EXPECT_EQ(queue.d_menus[i]->title.get(), names[i]);
    expect_links_consistent(queue);

    testing::internal::CaptureStdout();
    EXPECT_EQ(queue.add_menu_node("Eleventh", MENU_ALL_TRACKS | NODE_CATEGORY), nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("add_menu_node: Tried to add menu beyond max of 10\n"),
              std::string::npos);
    // A refused menu must leave no trace: the count stays at the maximum and the child list is the
    // one seen before the call.
    EXPECT_EQ(queue.d_num_menus, QUEUE_MAX_MENUS);
    EXPECT_EQ(child_titles(queue.get_head()), newest_first);
}

TEST(Menus, PlaylistHeadIsTheLastPlaylistMenuAdded) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    EXPECT_EQ(queue.get_playlist_head(), nullptr);
    queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    EXPECT_EQ(queue.get_playlist_head(), nullptr);
    _object* first = queue.add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
    EXPECT_EQ(queue.get_playlist_head(), first);
    _object* second = queue.add_menu_node("More Playlists", MENU_PLAYLIST | NODE_CATEGORY);
    // A menu of another type added after the second playlist menu must not take its place as
    // playlist head.
    queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    EXPECT_EQ(queue.get_playlist_head(), second);
}

TEST(Menus, NewNodesHavePooledTitlesAndNullBecomesNotAvailable) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    EXPECT_EQ(queue.get_queue_name(), pool_text("Music Library"));
    EXPECT_EQ(node_flags_load(queue.get_head()), NODE_CATEGORY);

    // A node from allocate_node hangs in no tree yet, with neither child nor link, so the test
    // hands it back through free_node itself.
    _object* node = queue.allocate_node("Abba", NODE_CATEGORY);
    EXPECT_EQ(node->title, pool_text("Abba"));
    EXPECT_EQ(node->flags, NODE_CATEGORY);
    EXPECT_EQ(node->child, nullptr);
    EXPECT_EQ(node->link, nullptr);
    queue.free_node(node);

    testing::internal::CaptureStdout();
    // A null title is no failure: the caller still gets a usable node that must be freed, and
    // exactly one line is printed.
    node = queue.allocate_node(nullptr, NODE_ENTRY);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(node->title, "[N/A]");
    EXPECT_EQ(output, "allocate_node: Invalid title pointer\n");
    queue.free_node(node);
}

}  // namespace
