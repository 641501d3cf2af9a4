// Deleting the entry the player is playing waits for the player to leave it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

// A player stand-in: marks `entry` playing, then, once the queue has said the
// playing entry is being deleted, notes that it let go and clears the mark the
// way `finish` says.
class FakePlayer {
  public:
    // The constructor returns only once the entry is marked as playing, so the deletion that
    // follows it in a test is sure to meet a playing entry.
    FakePlayer(RecordingListener& listener, _object* entry, bool finish)
        : d_thread([this, &listener, entry, finish] {
              LiravaQueue::set_playing(entry);
              d_playing = true;
              d_playing.notify_all();
              // The player reacts to the state word between audio buffers.
              while (listener.playing_deleted == 0)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              // The pause gives a deletion that does not wait enough time to return early, while
              // d_let_go is still false, which the test then sees.
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              // Has to be set before the mark is cleared. Clearing releases the waiting thread,
              // which may read let_go() at once.
              d_let_go = true;
              if (finish) {
                  // Once the mark is gone the waiting thread may free the node, so this thread
                  // does not touch the entry after either call.
                  LiravaQueue::finish_playing(entry);
              } else {
                  LiravaQueue::clear_playing(entry);
              }
          }) {
        // Blocks while the value is false and returns at once if the thread has already set it.
        d_playing.wait(false);
    }
    // The thread uses the listener and this object's atomics, so it has to end before they go.
    ~FakePlayer() { d_thread.join(); }
    bool let_go() const { return d_let_go; }

  private:
    std::atomic<bool> d_playing{false};
    std::atomic<bool> d_let_go{false};
    // Declared last: the thread starts as soon as this member is built and needs both atomics
    // initialized by then.
    std::thread d_thread;
};

struct PlayingCase {
    const char* name;
    bool finish;     // the player ends with finish_playing instead of clear_playing
    bool clear_all;  // the whole queue is cleared instead of one node deleted
};

class DeletePlaying : public testing::TestWithParam<PlayingCase> {};

// Two songs are copied into a play queue and the first is popped and marked as playing. Deleting
// it, alone or with the whole queue, has to block until the player thread lets go.
TEST_P(DeletePlaying, WaitsUntilThePlayerLetsGo) {
    ScopedTextPool pool;
    RecordingListener listener;
    const PlayingCase& c = GetParam();
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(library);
    _object* menu = library.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    for (const char* title : {"a", "b"})
        library.add_child_node(make_song(library, {title, "X", nullptr, title}), nullptr);
    LiravaQueue play("Now Playing", QUEUE_REPEAT);
    // Without the listener the player thread would never hear of the deletion: it would poll for
    // ever and the deletion would wait for it.
    play.set_listener(&listener);
    play.copy_child_node(play.get_head(), menu, &library);
    _object* entry = play.pop();
    ASSERT_NE(entry, nullptr);

    FakePlayer player(listener, entry, c.finish);
    if (c.clear_all) {
        play.clear_queue(0);
    } else {
        play.delete_node(entry);
    }
    // Read straight after the deletion returns, so true means that the deletion waited. The
    // destructor's join comes later and cannot hide an early return.
    EXPECT_TRUE(player.let_go());
    EXPECT_EQ(listener.playing_deleted, 1);
    EXPECT_EQ(play.get_num_nodes(), c.clear_all ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Player, DeletePlaying,
                         testing::Values(PlayingCase{"clear_playing", false, false},
                                         PlayingCase{"finish_playing", true, false},
                                         PlayingCase{"clear_queue", false, true}),
                         [](const testing::TestParamInfo<PlayingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DeletePlaying, FinishingMarksTheEntryPlayed) {
    ScopedTextPool pool;
    LiravaQueue queue("Now Playing", QUEUE_REPEAT);
    _object* node = queue.allocate_node("x", NODE_ENTRY | NODE_QUEUED);
    LiravaQueue::set_playing(node);
    // Marking adds one bit and keeps the others. Finishing then swaps NODE_PLAYING for NODE_PLAYED
    // and again leaves the entry and queued bits alone.
    EXPECT_EQ(node_flags_load(node), NODE_ENTRY | NODE_QUEUED | NODE_PLAYING);
    LiravaQueue::finish_playing(node);
    EXPECT_EQ(node_flags_load(node), NODE_ENTRY | NODE_QUEUED | NODE_PLAYED);
    queue.free_node(node);
}

TEST(DeletePlaying, AQueueGoingAwayDoesNotWaitForAPlayerThatHasGone) {
    ScopedTextPool pool;
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(library);
    // Held by pointer so that the queue can be destroyed in the middle of the test, while the
    // library it copied from lives on.
    auto play = std::make_unique<LiravaQueue>("Now Playing", QUEUE_REPEAT);
    _object* menu = library.add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    library.add_child_node(make_song(library, {"a", "X", nullptr, "a"}), nullptr);
    play->copy_child_node(play->get_head(), menu, &library);
    // No thread is there to clear this mark, so a destructor that waited for it, as delete_node
    // does, would hang.
    LiravaQueue::set_playing(play->pop());
    play.reset();
    // The library outlives the copies. A link left on its menu would point into the destroyed
    // queue, and the queued flag has to go along with the link.
    EXPECT_EQ(menu->link, nullptr);
    EXPECT_FALSE(node_has(menu, NODE_QUEUED));
}

}  // namespace
