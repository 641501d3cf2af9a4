// Editing a play queue: copying library nodes in, deleting, moving, clearing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// A library with an Album menu: "Gold" (tracks 1-3) and "Arrival" (track 1).
struct Library {
    Library() : queue("Music Library", QUEUE_REPEAT), records_go(queue) {
        menu = queue.add_menu_node("Album", MENU_ALBUM | NODE_CATEGORY);
        const char* titles[] = {"Waterloo", "SOS", "Mamma Mia"};
        // Filed from track 3 down to 1, so the album order that later checks expect can only come
        // from the track numbers. The unsigned counter ends the loop at 0.
        for (uint32_t track = 3; track >= 1; track--) {
            std::string path = "/gold/" + std::to_string(track);
            queue.add_child_node(
                make_song(queue, {path.c_str(), "Abba", "Gold", titles[track - 1], track}),
                nullptr);
        }
        queue.add_child_node(
            make_song(queue, {"/arrival/1", "Abba", "Arrival", "Dancing Queen", 1}), nullptr);
        queue.sort_songs();
        gold = child_titled(menu, "Gold");
        arrival = child_titled(menu, "Arrival");
    }
    LiravaQueue queue;
    // Members are destroyed in reverse order, so this one goes while the queue it was given still
    // exists. It must stay declared after queue.
    FreeRecordsAtEnd records_go;
    _object* menu;
    _object* gold;
    _object* arrival;
};

TEST(Copy, AnAlbumComesWithItsEntriesLinkedBothWays) {
    ScopedTextPool pool;
    Library library;
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    // The result is 1 although a category and three entries are copied, so it is not a count of
    // songs.
    EXPECT_EQ(play.copy_child_node(play.get_head(), library.gold, &library.queue), 1);

    _object* copy = play.get_head()->child;
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->title, "Gold");
    EXPECT_EQ(copy->link, library.gold);
    EXPECT_EQ(library.gold->link, copy);
    EXPECT_TRUE(node_has(library.gold, NODE_QUEUED));
    std::vector<_object*> sources = children(library.gold);
    std::vector<_object*> copies = children(copy);
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < copies.size(); i++) {
        EXPECT_EQ(copies[i]->info, sources[i]->info);
        EXPECT_EQ(copies[i]->link, sources[i]);
        EXPECT_EQ(sources[i]->link, copies[i]);
        EXPECT_TRUE(node_has(sources[i], NODE_QUEUED));
    }
    EXPECT_EQ(song_list(play), copies);  // album order
    expect_links_consistent(play);
}

// Arrival is copied first so that the Waterloo copy lands second. Its source is Gold's first child
// and marked as playing, and neither flag may come along.
TEST(Copy, DropsThePlayingMarkAndTakesItsOwnPosition) {
    ScopedTextPool pool;
    Library library;
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    _object* first_track = library.gold->child;
    LiravaQueue::set_playing(first_track);
    play.copy_child_node(play.get_head(), library.arrival, &library.queue);
    play.copy_child_node(play.get_head(), first_track, &library.queue);
    _object* copy = play.get_head()->child->next;
    // The comparison is exact: NODE_PLAYING, NODE_FIRST_CHILD or NODE_QUEUED on the copy would
    // fail it. NODE_QUEUED belongs on the library node.
    EXPECT_EQ(node_flags_load(copy), NODE_ENTRY);
    EXPECT_EQ(node_flags_load(play.get_head()->child) & NODE_FIRST_CHILD, NODE_FIRST_CHILD);
    LiravaQueue::clear_playing(first_track);
}

// A QUEUE_ONCE queue gets the nodes but no link in either direction, so the library nodes are not
// marked as queued.
TEST(Copy, IntoTheOneShotQueueNothingIsLinked) {
    ScopedTextPool pool;
    Library library;
    LiravaQueue once("Command Line", QUEUE_ONCE);
    once.copy_child_node(once.get_head(), library.gold, &library.queue);
    EXPECT_EQ(once.get_num_nodes(), 3);
    EXPECT_EQ(once.get_head()->child->link, nullptr);
    EXPECT_EQ(library.gold->link, nullptr);
    EXPECT_FALSE(node_has(library.gold, NODE_QUEUED));
}

// Deletion starts from the category copy, reached through the library node's link, and must undo
// the links and NODE_QUEUED for the whole subtree.
TEST(Delete, DeletingACopyLetsTheLibraryNodeBeQueuedAgain) {
    ScopedTextPool pool;
    Library library;
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    play.copy_child_node(play.get_head(), library.gold, &library.queue);
    play.copy_child_node(play.get_head(), library.arrival, &library.queue);
    testing::internal::CaptureStdout();
    play.delete_node(library.gold->link);
    std::string output = testing::internal::GetCapturedStdout();
    // One pair of messages for the one call, though three entries go with the category.
    EXPECT_EQ(output, "internal delete node...\nrenumber song list...\n");

    EXPECT_EQ(library.gold->link, nullptr);
    EXPECT_FALSE(node_has(library.gold, NODE_QUEUED));
    for (_object* source : children(library.gold)) {
        EXPECT_EQ(source->link, nullptr);
        EXPECT_FALSE(node_has(source, NODE_QUEUED));
    }
    EXPECT_EQ(play.get_num_nodes(), 1);
    // Arrival's song stood at index 3, behind Gold's three; renumbering moves it to 0.
    EXPECT_EQ(play.get_node(0)->info, library.arrival->child->info);
    expect_links_consistent(play);

    play.copy_child_node(play.get_head(), library.gold, &library.queue);
    EXPECT_TRUE(node_has(library.gold, NODE_QUEUED));
    EXPECT_EQ(play.get_num_nodes(), 4);
}

// A library node has a single link, so queueing Waterloo again with its album moves that link to
// the newer copy and clears the older copy's. The unique_ptr lets the library be destroyed before
// the play queue.
TEST(Delete, ASongQueuedTwiceKeepsItsLinksInPairs) {
    ScopedTextPool pool;
    auto library = std::make_unique<Library>();
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    _object* song = library->gold->child;
    play.copy_child_node(play.get_head(), song, &library->queue);
    _object* older = song->link;
    play.copy_child_node(play.get_head(), library->gold, &library->queue);
    _object* newer = song->link;
    EXPECT_NE(newer, older);
    EXPECT_EQ(older->link, nullptr);
    EXPECT_EQ(newer->link, song);

    play.delete_node(older);  // the song is still queued through the newer copy
    EXPECT_TRUE(node_has(song, NODE_QUEUED));
    EXPECT_EQ(song->link, newer);

    // The library goes first at exit; its nodes must not be reached afterwards.
    library.reset();
    EXPECT_EQ(newer->link, nullptr);
    // This runs with no library behind the copies, so a link left set would lead it to a freed
    // node.
    play.clear_queue(0);
}

TEST(Delete, RemovesTheSubtreeAndRelinksTheSiblings) {
    ScopedTextPool pool;
    Library library;
    _object* gold = library.gold;
    _object* arrival = library.arrival;
    // Albums sort by title, so Arrival stands before Gold although it was filed last.
    ASSERT_EQ(library.menu->child, arrival);
    library.queue.delete_node(arrival);
    EXPECT_EQ(library.menu->child, gold);
    EXPECT_TRUE(node_has(gold, NODE_FIRST_CHILD));
    // The prev of a first child is its parent, not null.
    EXPECT_EQ(gold->prev, library.menu);
    EXPECT_EQ(library.queue.get_num_nodes(), 3);
    library.queue.delete_node(gold->child->next);
    EXPECT_EQ(child_titles(gold), (std::vector<std::string>{"Waterloo", "Mamma Mia"}));
    EXPECT_EQ(library.queue.get_num_nodes(), 2);
    expect_links_consistent(library.queue);
    library.queue.delete_node(nullptr);
}

// One move among the children a, b, c: down is 0 towards the front and 1 towards the end. A move
// past either end leaves the order as it was.
struct MoveCase {
    const char* name;
    int moved;  // index among the head's children
    unsigned long down;
    std::vector<std::string> expected;
};

// clang-format off
const MoveCase MOVE_CASES[] = {
    {"first_up_stays", 0, 0, {"a", "b", "c"}},
    {"last_down_stays", 2, 1, {"a", "b", "c"}},
    {"last_up", 2, 0, {"a", "c", "b"}},
    {"second_up_becomes_first", 1, 0, {"b", "a", "c"}},
    {"first_down", 0, 1, {"b", "a", "c"}},
    {"middle_down", 1, 1, {"a", "c", "b"}},
};
// clang-format on

class Move : public testing::TestWithParam<MoveCase> {};

TEST_P(Move, SwapsWithTheNeighbour) {
    ScopedTextPool pool;
    const MoveCase& c = GetParam();
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(library);
    _object* menu = library.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    // Each title doubles as the path, which keeps the records distinct. All Tracks needs no album.
    for (const char* title : {"a", "b", "c"})
        library.add_child_node(make_song(library, {title, "X", nullptr, title}), nullptr);

    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    for (_object* entry : children(menu)) play.copy_child_node(play.get_head(), entry, &library);
    play.move_node(children(play.get_head())[c.moved], c.down);

    std::vector<std::string> order;
    // Entry titles read "X / a"; dropping the four characters of "X / " leaves the song's own
    // title.
    for (_object* entry : children(play.get_head()))
        order.push_back(node_title_text(entry).substr(4));
    EXPECT_EQ(order, c.expected);
    expect_links_consistent(play);
    std::vector<std::string> listed;
    // The song list must follow the move as the child list does, without a call to sort_songs.
    for (_object* entry : song_list(play)) listed.push_back(node_title_text(entry).substr(4));
    EXPECT_EQ(listed, c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Siblings, Move, testing::ValuesIn(MOVE_CASES),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

// Each new menu goes in front of the earlier ones, so the start is C, B, A. Moving B up gives B,
// C, A; up again changes nothing, as B is first; down swaps it with C, back to C, B, A.
TEST(Move, MenusChangePlaces) {
    ScopedTextPool pool;
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    library.add_menu_node("A", MENU_ARTIST | NODE_CATEGORY);
    _object* b = library.add_menu_node("B", MENU_ALBUM | NODE_CATEGORY);
    library.add_menu_node("C", MENU_GENRE | NODE_CATEGORY);
    library.move_node(b, 0);
    EXPECT_EQ(child_titles(library.get_head()), (std::vector<std::string>{"B", "C", "A"}));
    library.move_node(b, 0);
    EXPECT_EQ(child_titles(library.get_head()), (std::vector<std::string>{"B", "C", "A"}));
    library.move_node(b, 1);
    EXPECT_EQ(child_titles(library.get_head()), (std::vector<std::string>{"C", "B", "A"}));
    expect_links_consistent(library);
}

// Clearing drops the nodes and resets counters but keeps the song records. The argument decides
// whether the records lose SONG_IN_LIBRARY; filing passes over a record that still has it.
TEST(Clear, TheLibraryForgetsItsTreeButKeepsItsRecords) {
    struct Case {
        unsigned long clear_filed;
        bool still_filed;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.clear_filed);
        ScopedTextPool pool;
        Library library;
        library.queue.d_num_bad_tags = 3;
        _obj_info* info = library.gold->child->info;
        library.queue.pop();
        library.queue.clear_queue(c.clear_filed);

        EXPECT_EQ(library.queue.get_head()->child, nullptr);
        EXPECT_EQ(library.queue.get_num_nodes(), 0);
        EXPECT_EQ(library.queue.d_num_menus, 0);
        EXPECT_EQ(library.queue.d_num_records, 4);
        EXPECT_EQ(library.queue.d_num_bad_tags, 0);
        EXPECT_EQ(library.queue.d_current, -1);
        EXPECT_EQ(library.queue.d_next, -1);
        EXPECT_EQ(library.queue.d_started, 1);
        EXPECT_EQ((info->flags & SONG_IN_LIBRARY) != 0, c.still_filed);
        // A known path gives back the existing record, so the count below stays at 4.
        EXPECT_EQ(library.queue.alloc_song_info("/gold/1"), info);
        EXPECT_EQ(library.queue.get_record_count(), 4u);
    }
}

// The tree is cleared first, so no library node points at a record when it is deleted.
TEST(Clear, TheRecordCountFollowsTheRecordsAfterClearing) {
    ScopedTextPool pool;
    Library library;
    LiravaQueue& queue = library.queue;
    queue.clear_queue(1);
    auto expect_counts = [&queue](long records) {
        EXPECT_EQ(queue.d_num_records, records);
        EXPECT_EQ(queue.get_record_count(), static_cast<unsigned long>(records));
    };
    expect_counts(4);
    // alloc_song_info serves as a lookup here. Had it made a new record, deleting that one would
    // leave 4, not 3.
    queue.delete_song_info(queue.alloc_song_info("/gold/2"));
    expect_counts(3);
    // A record counts as soon as it is made; this song is never filed into the tree.
    make_song(queue, {"/voulez-vous/1", "Abba", "Voulez-Vous", "Chiquitita", 1});
    expect_counts(4);
    queue.delete_song_info(queue.alloc_song_info("/voulez-vous/1"));
    queue.delete_song_info(queue.alloc_song_info("/gold/1"));
    queue.delete_song_info(queue.alloc_song_info("/gold/3"));
    queue.delete_song_info(queue.alloc_song_info("/arrival/1"));
    expect_counts(0);
}

// The copies hold the other end of each link, so clearing the library must null it there too, or
// they would point at freed nodes. The copies themselves stay, with their three songs.
TEST(Clear, ClearingTheLibraryUnlinksItsCopies) {
    ScopedTextPool pool;
    Library library;
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    play.copy_child_node(play.get_head(), library.gold, &library.queue);
    _object* copy = play.get_head()->child;
    library.queue.clear_queue(1);
    EXPECT_EQ(copy->link, nullptr);
    for (_object* entry : children(copy)) EXPECT_EQ(entry->link, nullptr);
    EXPECT_EQ(play.get_num_nodes(), 3);
}

}  // namespace
