// Shuffle in rounds: each entry once a round, the entry shown as coming next
// is the one that plays, previous walks back and next walks forward again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// A fixed seed makes rand() give the same sequence on every run, so a failure can be repeated.
constexpr unsigned SEED = 2026;

class ShuffleRoundsTest : public ::testing::Test {
  protected:
    // The queue is a member built with mode 0, so the mode bits are applied here through the
    // setters. Shuffling in rounds is switched on for each test that fills the queue.
    void fill(int count, unsigned long mode) {
        d_queue.set_mode((mode & QUEUE_RANDOM) != 0);
        d_queue.set_repeat((mode & QUEUE_REPEAT) != 0);
        d_queue.set_shuffle_rounds(1);
        d_queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        for (int i = 0; i < count; i++) {
            // Starting at 100 gives titles of equal length, so their text order is also their
            // number order.
            std::string text = std::to_string(100 + i);
            d_queue.add_child_node(make_song(d_queue, {text.c_str(), "A", nullptr, text.c_str()}),
                                   nullptr);
        }
        d_queue.sort_songs();
        srand(SEED);
    }

    // pop(), after checking that get_next() named the same entry (once the
    // queue has started).
    _object* play() {
        // Null before the first pop and at the end of the queue. There is nothing to compare then,
        // and the result of pop() is passed on unchecked.
        _object* announced = d_queue.get_next();
        _object* played = d_queue.pop();
        if (announced) {
            EXPECT_EQ(played, announced) << "up next was not what played";
        }
        return played;
    }

    // The order matters: the guard is destroyed first, then the queue, and the text pool last.
    ScopedTextPool d_pool;
    LiravaQueue d_queue{"Now Playing", 0};
    FreeRecordsAtEnd d_records_go{d_queue};
};

TEST_F(ShuffleRoundsTest, EveryEntryPlaysOnceARoundAndUpNextIsWhatPlays) {
    const int count = 7;
    fill(count, QUEUE_RANDOM | QUEUE_REPEAT);
    // Kept across rounds, so the check also covers the seam, where the last entry of one round
    // could be drawn as the first of the next.
    _object* last = nullptr;
    std::vector<std::string> first_round;
    for (int round = 0; round < 60; ++round) {
        std::set<_object*> seen;
        for (int i = 0; i < count; ++i) {
            _object* entry = play();
            ASSERT_NE(entry, nullptr);
            EXPECT_NE(entry, last) << "the same entry twice in a row, round " << round;
            seen.insert(entry);
            last = entry;
            if (round == 0) first_round.push_back(node_title_text(entry));
        }
        // Seven draws with seven different entries mean that each one came exactly once; a repeat
        // would leave the set at six or fewer.
        EXPECT_EQ(seen.size(), static_cast<size_t>(count)) << "round " << round;
    }
    // Shuffled, not the list's order.
    std::vector<std::string> in_order;
    for (int i = 0; i < count; ++i) in_order.push_back(node_title_text(d_queue.get_node(i)));
    EXPECT_NE(first_round, in_order);
}

TEST_F(ShuffleRoundsTest, WithoutRepeatTheQueueEndsAfterOneRound) {
    fill(5, QUEUE_RANDOM);
    std::set<_object*> seen;
    for (int i = 0; i < 5; ++i) seen.insert(play());
    EXPECT_EQ(seen.size(), 5u);
    // The look ahead must agree with pop(): with the round used up and no repeat, neither may
    // offer an entry of a new round.
    EXPECT_EQ(d_queue.get_next(), nullptr);
    EXPECT_EQ(d_queue.pop(), nullptr);
}

TEST_F(ShuffleRoundsTest, PreviousWalksBackAndNextWalksForwardAgain) {
    const int count = 8;
    fill(count, QUEUE_RANDOM | QUEUE_REPEAT);
    std::vector<_object*> played;
    for (int i = 0; i < 4; ++i) played.push_back(play());

    // Four entries have played, so the position is at played[3] and one step back gives played[2].
    // The next entry is then the known played[3], not a fresh draw.
    EXPECT_EQ(d_queue.un_pop(), played[2]);
    EXPECT_EQ(d_queue.get_next(), played[3]);
    EXPECT_EQ(d_queue.un_pop(), played[1]);
    EXPECT_EQ(d_queue.un_pop(), played[0]);
    // Differs from playing in order, where going back from the first entry wraps to the last one.
    EXPECT_EQ(d_queue.un_pop(), played[0]) << "the first entry stays at the start";

    // Walking forward retraces the history and uses up nothing of the round: four of the eight
    // entries are still to come.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(play(), played[static_cast<size_t>(i)]);
    // The rest of the round: the four not played yet, each once.
    std::set<_object*> rest;
    for (int i = 4; i < count; ++i) rest.insert(play());
    EXPECT_EQ(rest.size(), 4u);
    for (_object* entry : played) EXPECT_EQ(rest.count(entry), 0u);
}

TEST_F(ShuffleRoundsTest, DeletingEntriesKeepsTheRoundWhole) {
    const int count = 6;
    fill(count, QUEUE_RANDOM);
    _object* first = play();
    _object* second = play();
    // The entry coming next is deleted: another one is drawn in its place;
    // the first, deleted from the history, is stepped over by previous.
    d_queue.delete_node(d_queue.get_next());
    // This entry has already played. Removing it from the history must not disturb the current
    // position or the entries still to be drawn.
    d_queue.delete_node(first);
    _object* next = d_queue.get_next();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, second);
    // The only entry before `second` is gone, so going back has nowhere to go and stays where it
    // is.
    EXPECT_EQ(d_queue.un_pop(), second);
    std::set<_object*> seen{second};
    // Of six entries two are deleted, which leaves four: `second` and the three played here. The
    // pop after them finds the round finished.
    for (int i = 0; i < count - 3; ++i) seen.insert(play());
    EXPECT_EQ(seen.size(), static_cast<size_t>(count - 2));
    EXPECT_EQ(d_queue.pop(), nullptr);
}

TEST_F(ShuffleRoundsTest, TurningRoundsOnMidwayCountsTheEntryPlaying) {
    const int count = 5;
    fill(count, QUEUE_RANDOM);
    // fill() has switched rounds on, so they are switched off again to let the first entry be
    // drawn outside a round.
    d_queue.set_shuffle_rounds(0);
    _object* playing = d_queue.pop();
    d_queue.set_shuffle_rounds(1);
    _object* next = d_queue.get_next();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, playing);
    std::set<_object*> seen{playing};
    // Starts at 1 because the entry already playing counts as the first of the five. If it were
    // not counted, it could be drawn again and the last pop would still find an entry.
    for (int i = 1; i < count; ++i) seen.insert(play());
    EXPECT_EQ(seen.size(), static_cast<size_t>(count));
    EXPECT_EQ(d_queue.pop(), nullptr);
}

}  // namespace
