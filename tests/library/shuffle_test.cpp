// Shuffle play: random entries, preferring those not played yet.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// Checks which entry a QUEUE_RANDOM queue picks by foretelling its draws: a test seeds rand() with
// SEED, works out the draws itself, seeds again and then calls get_random_entry(). This works only
// while nothing else calls rand() between the second srand() and that call. fill() builds and
// sorts the queue, and NODE_PLAYED marks set on its nodes steer the choice. The later tests turn
// to queues too short to draw from and to repeated pop() calls.
constexpr unsigned SEED = 12345;

// Counting from 100 keeps the texts three digits long for the counts used here, so "100" to "109"
// sort the same way as text and as numbers.
void fill(LiravaQueue& queue, int count) {
    queue.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    for (int i = 0; i < count; i++) {
        std::string text = std::to_string(100 + i);
        queue.add_child_node(make_song(queue, {text.c_str(), "A", nullptr, text.c_str()}), nullptr);
    }
    queue.sort_songs();
}

// The next three draws of rand() % count after srand(SEED).
std::set<long> first_draws(long count) {
    srand(SEED);
    // Equal draws merge in the set, so it may hold fewer than three indexes.
    std::set<long> draws;
    for (int i = 0; i < 3; i++) draws.insert(rand() % count);
    return draws;
}

TEST(Shuffle, ALuckyDrawIsTakenAsItIs) {
    ScopedTextPool pool;
    LiravaQueue queue("Now Playing", QUEUE_RANDOM);
    FreeRecordsAtEnd records_go(queue);
    fill(queue, 10);
    srand(SEED);
    long expected = rand() % 10;
    srand(SEED);
    EXPECT_EQ(queue.get_random_entry(), expected);
}

TEST(Shuffle, AfterThreeUnluckyDrawsTheFirstUnplayedEntryIsTaken) {
    ScopedTextPool pool;
    LiravaQueue queue("Now Playing", QUEUE_RANDOM);
    FreeRecordsAtEnd records_go(queue);
    const long count = 10;
    fill(queue, count);
    std::set<long> played = first_draws(count);
    played.insert(0);  // so "first unplayed" is not simply entry 0
    for (long index : played) node_flags_set(queue.get_node(index), NODE_PLAYED);
    // At most four of the ten indexes are in the set, so the search ends at 4 at the latest.
    long first_unplayed = 0;
    while (played.count(first_unplayed)) first_unplayed++;
    ASSERT_LT(first_unplayed, count);

    srand(SEED);
    EXPECT_EQ(queue.get_random_entry(), first_unplayed);
    for (long index : played) EXPECT_TRUE(node_has(queue.get_node(index), NODE_PLAYED));
}

TEST(Shuffle, WhenEverythingIsPlayedTheMarksAreClearedAndPlayStartsOver) {
    ScopedTextPool pool;
    LiravaQueue queue("Now Playing", QUEUE_RANDOM);
    FreeRecordsAtEnd records_go(queue);
    fill(queue, 5);
    for (long i = 0; i < 5; i++) node_flags_set(queue.get_node(i), NODE_PLAYED);
    srand(SEED);
    // With all five entries marked, the first three tries fail. The expected pick is therefore the
    // fourth draw, so three are thrown away here.
    for (int i = 0; i < 3; i++) rand();
    long expected = rand() % 5;
    srand(SEED);
    EXPECT_EQ(queue.get_random_entry(), expected);
    for (long i = 0; i < 5; i++) EXPECT_FALSE(node_has(queue.get_node(i), NODE_PLAYED)) << i;
}

TEST(Shuffle, ShortQueues) {
    struct Case {
        unsigned long mode;
        int count;
        long expected;
    };
    const Case cases[] = {
        {QUEUE_RANDOM, 0, 0},
        {QUEUE_RANDOM, 1, 0},
        {QUEUE_RANDOM | QUEUE_ONCE, 0, 0},
        {QUEUE_RANDOM | QUEUE_ONCE, 1, 1},  // past the end: the one-shot queue ends after one song
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.count) + " songs");
        ScopedTextPool pool;
        LiravaQueue queue("Now Playing", c.mode);
        FreeRecordsAtEnd records_go(queue);
        fill(queue, c.count);
        EXPECT_EQ(queue.get_random_entry(), c.expected);
    }
}

TEST(Shuffle, PlayingNeverEndsAndEveryEntryComesUp) {
    ScopedTextPool pool;
    RecordingListener listener;
    LiravaQueue queue("Now Playing", 0);
    queue.set_listener(&listener);
    FreeRecordsAtEnd records_go(queue);
    fill(queue, 4);
    queue.set_mode(1);
    std::set<_object*> seen;
    // Eight pops over four songs run past the point where all are marked, so starting over is
    // exercised as well.
    for (int i = 0; i < 8; i++) {
        _object* entry = queue.pop();
        ASSERT_NE(entry, nullptr);
        // The player marks what it played; shuffle then prefers the rest.
        node_flags_set(entry, NODE_PLAYED);
        seen.insert(entry);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(listener.ended, 0);
}

}  // namespace
