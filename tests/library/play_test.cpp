// Playing a queue in order: pop, going back, the next entry and the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// A queue of `count` songs filed under one All Tracks menu, titled "0", "1", ...
struct PlayQueue {
    // Each song uses its number as both path and title, and no album. With the few songs used
    // here, title order is number order, so a song's number is also its index in the song list.
    PlayQueue(int count, unsigned long mode) : queue("Now Playing", mode), records_go(queue) {
        queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        for (int i = 0; i < count; i++) {
            std::string text = std::to_string(i);
            queue.add_child_node(make_song(queue, {text.c_str(), "A", nullptr, text.c_str()}),
                                 nullptr);
        }
        // index_of reads d_song_list, so the list has to be in its final order before a test pops
        // anything.
        queue.sort_songs();
    }
    // The index of an entry in the song list, or -1 for null.
    long index_of(_object* entry) {
        for (long i = 0; i < queue.d_num_songs; i++) {
            if (queue.d_song_list[i] == entry) return i;
        }
        // -2 marks an entry that is not in the list. It keeps a stray pointer from passing for the
        // null that a case expects as -1.
        return entry ? -2 : -1;
    }

    // The queue must stay ahead of records_go: members are built in this order, so the guard gets
    // a finished queue, and it is destroyed first, while the queue still lives.
    LiravaQueue queue;
    FreeRecordsAtEnd records_go;
};

// UN_POP goes back one entry. NEXT only looks ahead and leaves the position alone, so a POP after
// it gives the entry just shown.
enum Step { POP, UN_POP, NEXT };

// One walk over a queue of three songs. In "next_at_end_repeat" three pops give 0, 1, 2, NEXT
// shows 0 and the last POP plays that same 0. In "back_after_first_wraps" going back from 0 lands
// on 2 even without repeat, and the next POP comes round to 0.
struct NavigationCase {
    const char* name;
    unsigned long mode;
    std::vector<Step> steps;
    // Must be as long as steps, since the whole list of visited indexes is compared at the end.
    std::vector<long> expected;  // song list index per step, -1 = null
};

// clang-format off
const NavigationCase NAVIGATION_CASES[] = {
    {"in_order_then_end", 0, {POP, POP, POP, POP}, {0, 1, 2, -1}},
    {"repeat_goes_round", QUEUE_REPEAT, {POP, POP, POP, POP, POP}, {0, 1, 2, 0, 1}},
    {"back_after_first_wraps", 0, {POP, UN_POP, POP, POP}, {0, 2, 0, 1}},
    {"back_in_the_middle", QUEUE_REPEAT, {POP, POP, POP, UN_POP, POP}, {0, 1, 2, 1, 2}},
    {"back_never_popped", 0, {UN_POP, POP}, {-1, 0}},
    {"next_before_start", 0, {NEXT, POP, NEXT, NEXT}, {-1, 0, 1, 1}},
    {"next_at_end", 0, {POP, POP, POP, NEXT}, {0, 1, 2, -1}},
    {"next_at_end_repeat", QUEUE_REPEAT, {POP, POP, POP, NEXT, POP}, {0, 1, 2, 0, 0}},
    {"next_after_back", 0, {POP, POP, UN_POP, NEXT, POP}, {0, 1, 0, 1, 1}},
};
// clang-format on

class Navigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, VisitsTheEntriesInOrder) {
    ScopedTextPool pool;
    const NavigationCase& c = GetParam();
    PlayQueue play(3, c.mode);
    std::vector<long> visited;
    for (Step step : c.steps) {
        _object* entry = step == POP      ? play.queue.pop()
                         : step == UN_POP ? play.queue.un_pop()
                                          : play.queue.get_next();
        visited.push_back(play.index_of(entry));
    }
    EXPECT_EQ(visited, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Queues, Navigation, testing::ValuesIn(NAVIGATION_CASES),
                         [](const testing::TestParamInfo<NavigationCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores and wants each one unique.
                             return std::string(info.param.name);
                         });

// Two songs without repeat: the first two pops play them, and the third returns null and reports
// the end once. Unlike a one-shot queue, this one keeps both entries.
TEST(EndOfQueue, TellsTheListenerAndKeepsTheQueue) {
    ScopedTextPool pool;
    RecordingListener listener;
    PlayQueue play(2, 0);
    play.queue.set_listener(&listener);
    play.queue.pop();
    play.queue.pop();
    EXPECT_EQ(listener.ended, 0);
    EXPECT_EQ(play.queue.pop(), nullptr);
    EXPECT_EQ(listener.ended, 1);
    EXPECT_EQ(listener.playing_deleted, 0);
    EXPECT_EQ(play.queue.get_num_nodes(), 2);
}

TEST(EndOfQueue, AOneShotQueuePlaysItsEntryOnceAndClearsItself) {
    // With a single entry shuffle has nothing to choose, so both modes must behave the same at the
    // end.
    for (unsigned long shuffle : {0ul, QUEUE_RANDOM}) {
        SCOPED_TRACE(shuffle ? "shuffle" : "in order");
        ScopedTextPool pool;
        RecordingListener listener;
        PlayQueue once(1, QUEUE_ONCE | shuffle);
        once.queue.set_listener(&listener);
        _object* only = once.queue.get_node(0);
        EXPECT_EQ(once.queue.pop(), only);
        EXPECT_EQ(once.queue.get_next(), nullptr);
        // This pop finds the end, tells the listener and empties the queue, menus included. The
        // pointer in `only` must not be used after it.
        EXPECT_EQ(once.queue.pop(), nullptr);
        EXPECT_EQ(listener.ended, 1);
        EXPECT_EQ(once.queue.get_num_nodes(), 0);
        EXPECT_EQ(once.queue.get_head()->child, nullptr);
        EXPECT_EQ(once.queue.d_num_menus, 0);
        EXPECT_EQ(once.queue.d_started, 0);
        EXPECT_EQ(once.queue.pop(), nullptr);
        EXPECT_EQ(listener.ended, 1) << "an empty queue has no end to report";
    }
}

TEST(EndOfQueue, WhenTheProgramIsEndingTheQueueIsLeftAlone) {
    ScopedTextPool pool;
    // The false passed here is the only difference to a listener that lets the queue clear: the
    // end is still reported once, but the entry stays.
    RecordingListener listener(false);
    PlayQueue once(1, QUEUE_ONCE);
    once.queue.set_listener(&listener);
    once.queue.pop();
    EXPECT_EQ(once.queue.pop(), nullptr);
    EXPECT_EQ(listener.ended, 1);
    EXPECT_EQ(once.queue.get_num_nodes(), 1);
}

// Clearing at the end must not depend on a listener being there to answer.
TEST(EndOfQueue, WithoutAListenerAOneShotQueueStillClears) {
    ScopedTextPool pool;
    PlayQueue once(1, QUEUE_ONCE);
    once.queue.pop();
    EXPECT_EQ(once.queue.pop(), nullptr);
    EXPECT_EQ(once.queue.get_num_nodes(), 0);
}

TEST(EmptyQueue, EveryMoveReturnsNull) {
    ScopedTextPool pool;
    RecordingListener listener;
    // Repeat is on, so a move that goes round without checking for an empty list would have no
    // entry to land on.
    PlayQueue play(0, QUEUE_REPEAT);
    play.queue.set_listener(&listener);
    EXPECT_EQ(play.queue.pop(), nullptr);
    EXPECT_EQ(play.queue.un_pop(), nullptr);
    EXPECT_EQ(play.queue.get_next(), nullptr);
    EXPECT_EQ(play.queue.get_popped(), nullptr);
    EXPECT_EQ(listener.ended, 0);
}

TEST(ClearedQueue, StartsAgainFromTheFirstEntryWhenRefilled) {
    ScopedTextPool pool;
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(library);
    _object* menu = library.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    for (const char* title : {"a", "b", "c"})
        library.add_child_node(make_song(library, {title, "X", nullptr, title}), nullptr);

    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    play.copy_child_node(play.get_head(), menu, &library);
    play.pop();
    play.pop();
    play.clear_queue(0);
    // Clearing by hand leaves the queue started, whereas a one-shot queue that ran out goes back
    // to 0. The pop below therefore takes the path of a running queue, with the list behind it
    // replaced.
    ASSERT_EQ(play.d_started, 1);
    // "b" is copied before "a", so the first entry is one that was not first before. After two
    // pops the old position was past the start; if it survived the clearing, the pop would not
    // give entry 0.
    play.copy_child_node(play.get_head(), menu->child->next, &library);
    play.copy_child_node(play.get_head(), menu->child, &library);
    _object* popped = play.pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped, play.get_node(0));
    EXPECT_EQ(node_title_text(popped), "X / b");
}

}  // namespace
