/*
 * Checks how the application's state word changes: set_state swaps one player command for another
 * and leaves unrelated bits alone, clear_state drops just the given bits, and is_state is true
 * once one of the asked bits is set. The last test drives the same word through queue_ended and
 * playing_entry_deleted.
 */
#include <gtest/gtest.h>

#include "app/lirava.h"

namespace {

TEST(StateWordTest, PlayerCommandsReplaceEachOtherAndOtherBitsStay) {
    // SCAN_ABORT is no player command, so adding it to PLAY and SCANNING keeps all three, whereas
    // NEXT gives way to PREVIOUS.
    struct Case {
        unsigned long before;
        unsigned long set;
        unsigned long after;
    } cases[] = {
        {STATE_PLAY, STATE_PAUSE, STATE_PAUSE},
        {STATE_STARTING | STATE_STOP, STATE_PLAY, STATE_STARTING | STATE_PLAY},
        {STATE_PLAY | STATE_SCANNING, STATE_SCAN_ABORT,
         STATE_PLAY | STATE_SCANNING | STATE_SCAN_ABORT},
        {STATE_PAUSE, STATE_NEXT, STATE_NEXT},
        {STATE_NEXT, STATE_PREVIOUS | STATE_EXIT, STATE_PREVIOUS | STATE_EXIT},
        {0, STATE_SCANNING, STATE_SCANNING},
    };
    for (const Case& c : cases) {
        LiravaApp app;
        app.d_state = c.before;
        EXPECT_EQ(app.set_state(c.set), c.after) << std::hex << c.before << " + " << c.set;
        EXPECT_EQ(app.state(), c.after);
    }
}

TEST(StateWordTest, ClearAndTest) {
    LiravaApp app;
    app.set_state(STATE_STARTING | STATE_STOP);
    EXPECT_TRUE(app.is_state(STATE_STOP | STATE_PLAY));
    EXPECT_FALSE(app.is_state(STATE_PLAY | STATE_EXIT));
    EXPECT_EQ(app.clear_state(STATE_STARTING), STATE_STOP);
    // Clearing a bit that is not set changes nothing.
    EXPECT_EQ(app.clear_state(STATE_EXIT), STATE_STOP);
}

}  // namespace

namespace {

// What the queues' reports do to the program: the end of a queue stops
// playback, or in the background ends the program and leaves the queue alone;
// deleting the playing entry stops playback.
TEST(QueueEventsTest, EndOfQueueAndDeletedEntryStopOrEndTheProgram) {
    LiravaApp app;
    app.set_state(STATE_PLAY);
    EXPECT_TRUE(app.queue_ended(nullptr));
    EXPECT_TRUE(app.is_state(STATE_STOP));
    EXPECT_FALSE(app.is_state(STATE_PLAY));

    app.set_state(STATE_PLAY);
    app.playing_entry_deleted(nullptr);
    EXPECT_TRUE(app.is_state(STATE_STOP));

    app.set_state(STATE_PLAY);
    app.d_background = 1;
    // The result tells the cases apart: true after playback was stopped, false in the background.
    EXPECT_FALSE(app.queue_ended(nullptr));
    EXPECT_TRUE(app.is_state(STATE_PLAY)) << "ending the program leaves the state word";
}

}  // namespace
