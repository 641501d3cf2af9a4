// The flat song list: filing order during a scan, tree order after sorting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// Checks the flat list of entries that a queue keeps beside its menu tree. add_child_node()
// appends an entry for each menu that shows the song, and sort_songs() then rewrites the list to
// follow the tree, so a test has to sort before comparing the two. The list's storage grows in
// steps of QUEUE_SONG_LIST_STEP. The last test deletes nodes from a play queue and follows how
// d_current is renumbered.
TEST(SongList, SortingPutsItInTreeOrderNewestMenuFirst) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    queue.add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    _object* album_menu = queue.add_menu_node("Album", MENU_ALBUM | NODE_CATEGORY);
    _obj_info* b2 = make_song(queue, {"/m/1", "Zed", "Beta", "x", 2});
    _obj_info* a1 = make_song(queue, {"/m/2", "Amy", "Alpha", "y", 1});
    _obj_info* b1 = make_song(queue, {"/m/3", "Zed", "Beta", "z", 1});
    for (_obj_info* info : {b2, a1, b1}) queue.add_child_node(info, nullptr);

    // While filing the list is in filing order, one entry per menu.
    ASSERT_EQ(queue.get_num_nodes(), 6);
    EXPECT_EQ(queue.get_node(0)->info, b2);
    // Two menus give each song two entries: b2 takes 0 and 1, so a1 starts at 2.
    EXPECT_EQ(queue.get_node(2)->info, a1);

    queue.sort_songs();
    EXPECT_EQ(song_list(queue), entries_in_tree_order(queue));
    std::vector<_obj_info*> records;
    for (_object* entry : song_list(queue)) records.push_back(entry->info);
    // Album menu (Alpha: y; Beta: tracks 1, 2), then Artist menu (Amy: y; Zed: x, z).
    EXPECT_EQ(records, (std::vector<_obj_info*>{a1, b1, b2, a1, b2, b1}));
    EXPECT_EQ(queue.get_node(0), album_menu->child->child);
    EXPECT_EQ(queue.get_node(6), nullptr);
    EXPECT_EQ(queue.get_node(-1), nullptr);
}

TEST(SongList, GrowsPastItsFirstThousandEntries) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    // Ten entries more than two steps hold, so the list has to grow to at least three steps.
    const int count = 2 * QUEUE_SONG_LIST_STEP + 10;
    for (int i = 0; i < count; i++) {
        std::string path = "/m/" + std::to_string(i);
        queue.add_child_node(make_song(queue, {path.c_str(), "X", nullptr, path.c_str()}), nullptr);
    }
    EXPECT_EQ(queue.get_num_nodes(), count);
    // d_song_list_size is the room in the list, not the number of entries in use.
    EXPECT_GE(queue.d_song_list_size, count);
    EXPECT_EQ(queue.d_song_list_size % QUEUE_SONG_LIST_STEP, 0);
    queue.sort_songs();
    EXPECT_EQ(song_list(queue), entries_in_tree_order(queue));
}

TEST(SongList, RenumberingKeepsTheCurrentEntry) {
    ScopedTextPool pool;
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(library);
    _object* menu = library.add_menu_node("Album", MENU_ALBUM | NODE_CATEGORY);
    for (int track = 1; track <= 4; track++) {
        std::string path = "/m/" + std::to_string(track);
        library.add_child_node(
            make_song(library, {path.c_str(), "X", "Gold", "t", static_cast<uint32_t>(track)}),
            nullptr);
    }
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    // All four tracks share the album "Gold", the menu's one child, so its children are the songs.
    for (_object* entry : children(menu->child))
        play.copy_child_node(play.get_head(), entry, &library);
    play.pop();
    play.pop();
    play.pop();
    _object* current = play.get_popped();
    ASSERT_EQ(play.d_current, 2);

    // The pointers are collected before anything is deleted, so removing the first entry does not
    // shift which one is deleted next.
    std::vector<_object*> entries = children(play.get_head());
    play.delete_node(entries[0]);
    play.delete_node(entries[1]);
    // Two entries before the current one are gone, so its index drops from 2 to 0 while the entry
    // stays the same.
    EXPECT_EQ(play.d_current, 0);
    EXPECT_EQ(play.get_popped(), current);

    play.delete_node(current);
    // Deleting the current entry itself leaves no current entry: index -1 and a null pointer.
    EXPECT_EQ(play.d_current, -1);
    EXPECT_EQ(play.get_popped(), nullptr);
}

}  // namespace
