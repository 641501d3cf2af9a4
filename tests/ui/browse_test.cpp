// The browse window and the edit dialog inside the program's own layers:
// paging and wrapping, queueing from the library, the edit dialog's actions
// on a small play queue, and a window whose queue is cleared under it.

#include "ui/browse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/lirava.h"
#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"
#include "ui/edit_dialog.h"
#include "ui/window.h"

namespace {

class BrowseTest : public testing::Test {
  protected:
    BrowseTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("CASCADE_ROOT", LIRAVA_SOURCE_DIR "/platform/root", 1);
        app.d_image_dir = CascadeString(LIRAVA_SOURCE_DIR "/images/");
        app.d_root_q = queues.add("Music Library", QUEUE_REPEAT);
        app.d_play_q = queues.add("Now Playing", QUEUE_REPEAT);
        app.d_once_q = queues.add("Command Line", QUEUE_ONCE);
        app.d_root_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        app.d_root_q->add_menu_node("Artist", MENU_ARTIST | NODE_CATEGORY);
    }
    ~BrowseTest() override {
        window.reset();
        browse.reset();
        // A song information window's cover may still be decoding.
        app.d_slow_work.finish();
    }

    // Files `count` songs "Song 01".. by `artist` into the library.
    void AddSongs(const std::string& artist, int count) {
        for (int i = 1; i <= count; ++i) {
            char title[16];
            snprintf(title, sizeof(title), "Song %02d", i);
            std::string path = "/music/" + artist + "/" + title + ".mp3";
            _obj_info* info = app.d_root_q->alloc_song_info(path.c_str());
            info->artist = pool_text(artist.c_str());
            info->title = pool_text(title);
            info->album = pool_text((artist + " Album").c_str());
            info->track = static_cast<uint32_t>(i);
            app.d_root_q->add_child_node(info, nullptr);
        }
    }
    // The child of `parent` titled `title`.
    static _object* Child(_object* parent, const std::string& title) {
        for (_object* node = parent->child; node; node = node->next) {
            if (title == node_title_text(node)) return node;
        }
        return nullptr;
    }
    _object* Menu(const char* name) { return Child(app.d_root_q->get_head(), name); }
    // 1-based place of `node` in its list, 0 for null.
    static int Place(_object* node) {
        if (!node) return 0;
        int place = 1;
        while (!node_has(node, NODE_FIRST_CHILD) && node->prev) {
            node = node->prev;
            ++place;
        }
        return place;
    }
    // A browse window over `node` with the focus.
    void Open(_object* node, tree_mode mode) {
        browse = std::make_unique<LiravaBrowse>(app.GetDisplay(), app, edit_choice, node, mode);
        browse->SetRectAbsolute(CascadeScreen().GetRect());
        browse->set_title(nullptr, node_title_text(node).c_str());
        browse->Materialize(2);
    }
    void Press(unsigned long key) { app.GetDisplay().InjectKey(key); }
    void Paint() { app.GetDisplay().RepaintNow(); }
    // Titles of the play queue's top-level entries, in order.
    std::vector<std::string> PlayQueue() {
        std::vector<std::string> titles;
        for (_object* node = app.d_play_q->get_head()->child; node; node = node->next) {
            titles.push_back(node_title_text(node));
        }
        return titles;
    }
    // The main window with the edit window opened by its Edit button.
    LiravaBrowse* OpenEditWindow() {
        window = std::make_unique<LiravaWindow>(app.GetDisplay(), app);
        window->SetRectAbsolute(CascadeScreen().GetRect());
        window->Materialize(1);
        Press(KEY_EAST);
        Press(KEY_SELECT);
        return window->browse_window();
    }
    // Opens the edit dialog on the current entry and chooses the action at
    // `index` (0 Delete ... 5 Cancel).
    void Choose(int index) {
        Press(KEY_SELECT);
        for (int i = 0; i < index; ++i) Press(KEY_SOUTH);
        Press(KEY_SELECT);
    }
    void QueueArtists(const std::vector<std::string>& artists) {
        for (const std::string& artist : artists) {
            app.d_play_q->copy_child_node(app.d_play_q->get_head(), Child(Menu("Artist"), artist),
                                          app.d_root_q);
        }
    }

    LiravaApp app;
    LiravaQueueOwner queues;
    std::unique_ptr<LiravaWindow> window;
    LiravaEditChoice edit_choice;
    std::unique_ptr<LiravaBrowse> browse;
};

TEST_F(BrowseTest, PagesShareARowAndWrapBothWays) {
    AddSongs("Band", 30);
    _object* band = Child(Menu("Artist"), "Band");
    Open(band, TREE_BROWSE);
    EXPECT_EQ(browse->title().str(), "Band");
    EXPECT_EQ(Place(browse->page_head()), 1);
    EXPECT_EQ(Place(browse->current()), 1);
    struct Step {
        unsigned long key;
        int head;
        int current;
    };
    const Step steps[] = {
        {KEY_ZOOM_OUT, 12, 12},  // the middle page starts on the last row of the first
        {KEY_ZOOM_OUT, 23, 23},  // the last page, 23 to 30
        {KEY_ZOOM_OUT, 1, 1},    // wraps to the first
        {KEY_ZOOM_IN, 20, 20},   // up from the first page: the last 11 entries
        {KEY_ZOOM_IN, 9, 9},    {KEY_ZOOM_IN, 1, 1},  // stops at the top
        {KEY_NORTH, 20, 30},  // up on the first entry: the last entry, last page shown
        {KEY_SOUTH, 1, 1},    // down on the last entry: the first
    };
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(Place(browse->page_head()), step.head) << std::hex << step.key;
        EXPECT_EQ(Place(browse->current()), step.current) << std::hex << step.key;
    }
    // Down to the twelfth row without a paint in between, then one more:
    // the page scrolls by one row.
    for (int i = 0; i < 11; ++i) Press(KEY_SOUTH);
    EXPECT_EQ(Place(browse->current()), 12);
    EXPECT_EQ(Place(browse->page_head()), 1);
    Press(KEY_SOUTH);
    EXPECT_EQ(Place(browse->current()), 13);
    EXPECT_EQ(Place(browse->page_head()), 2);
    Paint();
    Press(KEY_NORTH);
    Press(KEY_NORTH);
    EXPECT_EQ(Place(browse->current()), 11);
    EXPECT_EQ(Place(browse->page_head()), 2);
}

TEST_F(BrowseTest, AShortListNeverWrapsUpAndTheRightKeyOnASongDoesNothing) {
    AddSongs("Band", 5);
    Open(Child(Menu("Artist"), "Band"), TREE_BROWSE);
    Press(KEY_NORTH);
    EXPECT_EQ(Place(browse->current()), 1);
    Press(KEY_ZOOM_IN);
    EXPECT_EQ(Place(browse->page_head()), 1);
    for (int i = 0; i < 5; ++i) Press(KEY_SOUTH);
    EXPECT_EQ(Place(browse->current()), 1) << "down on the fifth entry wraps to the first";
    Press(KEY_EAST);
    EXPECT_EQ(browse->child_window(), nullptr);
    Paint();
}

TEST_F(BrowseTest, EntriesFiledWhileTheWindowIsOpenAreListedAndReachedByTheWrap) {
    AddSongs("Band", 12);
    Open(Child(Menu("Artist"), "Band"), TREE_BROWSE);
    // The scanner files more songs meanwhile, after the end and before the first.
    _obj_info* late = app.d_root_q->alloc_song_info("/music/Band/late.mp3");
    late->artist = pool_text("Band");
    late->title = pool_text("ZZ Last");
    app.d_root_q->add_child_node(late, nullptr);
    _obj_info* early = app.d_root_q->alloc_song_info("/music/Band/early.mp3");
    early->artist = pool_text("Band");
    early->title = pool_text("AA First");
    app.d_root_q->add_child_node(early, nullptr);
    Press(KEY_NORTH);  // the page scrolls up to the new first entry
    ASSERT_NE(browse->current(), nullptr);
    EXPECT_STREQ(browse->current()->title, "AA First");
    EXPECT_EQ(browse->top(), browse->current());
    Press(KEY_NORTH);  // wraps to the new end
    EXPECT_STREQ(browse->current()->title, "ZZ Last");
    Press(KEY_SOUTH);
    EXPECT_STREQ(browse->current()->title, "AA First");
}

TEST_F(BrowseTest, AListStillFiledInBulkPagesBackThroughItsOrderOfTheMoment) {
    // Filed in bulk (the database load), the list stands newest first until
    // the bulk ends; its older entries still carry the first one's mark.
    app.d_root_q->begin_bulk_filing();
    AddSongs("Band", 30);
    Open(Child(Menu("Artist"), "Band"), TREE_BROWSE);
    EXPECT_STREQ(browse->current()->title, "Song 30");
    Press(KEY_NORTH);  // the last entry, on the last page: 20th to 30th
    EXPECT_STREQ(browse->current()->title, "Song 01");
    EXPECT_STREQ(browse->page_head()->title, "Song 11");
    Press(KEY_NORTH);
    EXPECT_STREQ(browse->current()->title, "Song 02");
    Press(KEY_ZOOM_IN);  // a page up: the 9th
    EXPECT_STREQ(browse->page_head()->title, "Song 22");
    EXPECT_EQ(browse->current(), browse->page_head());
    // Sorted at the end of the bulk, the list pages as any other.
    app.d_root_q->end_bulk_filing();
    EXPECT_EQ(Place(browse->current()), 22);
    Press(KEY_NORTH);
    EXPECT_STREQ(browse->current()->title, "Song 21");
}

TEST_F(BrowseTest, SelectQueuesAWholeArtistAndTakesItOutAgain) {
    AddSongs("Band", 3);
    AddSongs("Other", 2);
    Open(Menu("Artist"), TREE_BROWSE);
    ASSERT_STREQ(browse->current()->title, "Band");
    _object* band = browse->current();
    Press(KEY_SELECT);
    EXPECT_TRUE(node_has(band, NODE_QUEUED));
    EXPECT_EQ(PlayQueue(), std::vector<std::string>{"Band"});
    EXPECT_EQ(app.d_play_q->get_num_nodes(), 3);
    Paint();
    Press(KEY_EAST);  // into the artist: its songs show queued too
    ASSERT_NE(browse->child_window(), nullptr);
    EXPECT_EQ(browse->child_window()->title().str(), "Artist/Band");
    EXPECT_TRUE(node_has(browse->child_window()->current(), NODE_QUEUED));
    Press(KEY_WEST);
    EXPECT_EQ(browse->child_window(), nullptr) << "deleted when the focus came back";
    Press(KEY_SELECT);
    EXPECT_FALSE(node_has(band, NODE_QUEUED));
    EXPECT_EQ(band->link, nullptr);
    EXPECT_TRUE(PlayQueue().empty());
    EXPECT_EQ(app.d_play_q->get_num_nodes(), 0);
}

TEST_F(BrowseTest, PlayCopiesIntoTheOnceQueueAndStartsPlayback) {
    AddSongs("Band", 2);
    Open(Child(Menu("Artist"), "Band"), TREE_BROWSE);
    Press(KEY_SOUTH);
    Press(KEY_PLAY);
    EXPECT_EQ(app.d_once_q->get_num_nodes(), 1);
    EXPECT_STREQ(app.d_once_q->get_node(0)->title, "Song 02");
    EXPECT_FALSE(node_has(browse->current(), NODE_QUEUED)) << "once-queue copies are not linked";
    EXPECT_TRUE(app.is_state(STATE_PLAY));
    Press(KEY_PLAY);
    EXPECT_TRUE(app.is_state(STATE_NEXT)) << "while playing, the next song is asked for";
}

TEST_F(BrowseTest, EditActionsMoveDeleteAndCancel) {
    AddSongs("A", 1);
    AddSongs("B", 1);
    AddSongs("C", 1);
    AddSongs("D", 1);
    QueueArtists({"A", "B", "C", "D"});
    LiravaBrowse* edit = OpenEditWindow();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->title().str(), "Now Playing");
    Press(KEY_SELECT);
    ASSERT_NE(edit->edit_dialog(), nullptr);
    EXPECT_EQ(window->edit_choice().action, EDIT_NONE);
    Press(KEY_NORTH);
    EXPECT_EQ(edit->edit_dialog()->selection(), 0) << "no wrap at the top";
    for (int i = 0; i < 7; ++i) Press(KEY_SOUTH);
    EXPECT_EQ(edit->edit_dialog()->selection(), 5) << "no wrap at the bottom";
    Press(KEY_SELECT);  // Cancel
    EXPECT_EQ(edit->edit_dialog(), nullptr);
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"A", "B", "C", "D"}));

    Choose(1);  // Move up on the first entry: nothing
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"A", "B", "C", "D"}));
    Choose(2);  // Move down
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_STREQ(edit->current()->title, "A");
    EXPECT_STREQ(edit->page_head()->title, "B");
    Choose(1);  // Move up
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_STREQ(edit->top()->title, "A");
    Press(KEY_SOUTH);
    Choose(0);  // Delete B
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_STREQ(edit->current()->title, "C");
    EXPECT_FALSE(node_has(Child(Menu("Artist"), "B"), NODE_QUEUED));
    Press(KEY_MENU);
    Press(KEY_EXIT);  // closes the dialog without a choice after the delete
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"A", "C", "D"}));
    Press(KEY_SOUTH);
    Choose(0);  // Delete the last entry: the one before becomes current
    EXPECT_EQ(PlayQueue(), (std::vector<std::string>{"A", "C"}));
    EXPECT_STREQ(edit->current()->title, "C");
    Press(KEY_SOUTH);  // wraps after the new last entry, not the deleted one
    EXPECT_STREQ(edit->current()->title, "A");
    Press(KEY_NORTH);
    EXPECT_STREQ(edit->current()->title, "A") << "two entries: no wrap upwards";
    Press(KEY_SOUTH);
    EXPECT_STREQ(edit->current()->title, "C");
    Paint();
    Choose(0);
    Choose(0);
    EXPECT_TRUE(PlayQueue().empty());
    EXPECT_EQ(window->browse_window(), nullptr) << "the emptied edit window closed";
    EXPECT_EQ(window->edit_choice().action, EDIT_NONE);
    EXPECT_EQ(app.GetDisplay().GetFocus(), window->GetChildren().at(0));
}

TEST_F(BrowseTest, ClearAllEmptiesThePlayQueueAndClosesTheWholeChain) {
    AddSongs("A", 3);
    AddSongs("B", 1);
    QueueArtists({"A", "B"});
    LiravaBrowse* edit = OpenEditWindow();
    ASSERT_NE(edit, nullptr);
    Press(KEY_EAST);
    LiravaBrowse* inner = edit->child_window();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->title().str(), "Now Playing/A");
    Press(KEY_SOUTH);
    Choose(3);  // Song Info over the dialog, closed again by a key
    ASSERT_NE(inner->edit_dialog(), nullptr);
    Press(KEY_EXIT);
    ASSERT_NE(inner->edit_dialog(), nullptr) << "the dialog stays after the song information";
    EXPECT_EQ(inner->edit_dialog()->selection(), 3);
    Press(KEY_SOUTH);
    Press(KEY_SELECT);  // Clear All
    EXPECT_TRUE(PlayQueue().empty());
    EXPECT_EQ(app.d_play_q->get_num_nodes(), 0);
    EXPECT_EQ(window->browse_window(), nullptr);
    EXPECT_EQ(window->edit_choice().action, EDIT_NONE);
    for (const char* artist : {"A", "B"}) {
        EXPECT_FALSE(node_has(Child(Menu("Artist"), artist), NODE_QUEUED));
    }
    Paint();
}

TEST_F(BrowseTest, AWindowWhoseQueueIsClearedShowsNothingAndClosesAtTheNextKey) {
    AddSongs("Band", 20);
    window = std::make_unique<LiravaWindow>(app.GetDisplay(), app);
    window->SetRectAbsolute(CascadeScreen().GetRect());
    window->Materialize(1);
    Press(KEY_SELECT);
    LiravaBrowse* top = window->browse_window();
    ASSERT_NE(top, nullptr);
    Press(KEY_EAST);  // the newest menu, Artist
    Press(KEY_EAST);  // Band
    ASSERT_NE(top->child_window(), nullptr);
    ASSERT_NE(top->child_window()->child_window(), nullptr);
    Press(KEY_ZOOM_OUT);
    // A rescan frees every node of the library.
    app.d_root_q->clear_queue(1);
    Paint();  // reads none of the freed nodes (AddressSanitizer would say)
    Press(KEY_SOUTH);
    Press(KEY_SELECT);  // closes the innermost; each window closes on focus
    EXPECT_EQ(window->browse_window(), nullptr);
    Paint();
}

// Songs leaving the library while the window is open (the folder watcher):
// the window keeps its list and starts again from its top when the selected
// entry went, and shows nothing once its whole category went.
TEST_F(BrowseTest, SongsThatLeaveTheLibraryLeaveTheOpenListAndItsTop) {
    AddSongs("Band", 14);
    AddSongs("Other", 1);
    Open(Child(Menu("Artist"), "Band"), TREE_BROWSE);
    Press(KEY_SOUTH);
    Press(KEY_SOUTH);
    ASSERT_STREQ(browse->current()->title, "Song 03");
    _obj_info* gone = browse->current()->info;
    app.d_root_q->unfile_records({gone});
    Paint();
    ASSERT_NE(browse->current(), nullptr);
    EXPECT_STREQ(browse->current()->title, "Song 01") << "back at the top";
    Press(KEY_SOUTH);
    Press(KEY_SOUTH);
    EXPECT_STREQ(browse->current()->title, "Song 04");
    Press(KEY_NORTH);
    Press(KEY_NORTH);
    Press(KEY_NORTH);  // wraps to the end, which is still known
    EXPECT_STREQ(browse->current()->title, "Song 14");

    // The whole category goes: nothing is shown, and nothing retired is read.
    std::unordered_set<const _obj_info*> band;
    for (_object* node = browse->node()->child; node; node = node->next) band.insert(node->info);
    app.d_root_q->unfile_records(band);
    Paint();
    Press(KEY_SOUTH);
    EXPECT_EQ(browse->current(), nullptr);
    EXPECT_EQ(browse->node(), nullptr);
}

TEST_F(BrowseTest, DeletingTheMainWindowDeletesTheBrowseChain) {
    AddSongs("Band", 2);
    window = std::make_unique<LiravaWindow>(app.GetDisplay(), app);
    window->SetRectAbsolute(CascadeScreen().GetRect());
    window->Materialize(1);
    Press(KEY_SELECT);
    Press(KEY_EAST);
    Press(KEY_EAST);
    Press(KEY_INFO);
    LiravaBrowse* top = window->browse_window();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->child_window(), nullptr);
    CascadeDisplay& display = app.GetDisplay();
    CascadeWindow* info = display.GetFocus();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info, top->child_window()) << "the song information has the focus";
    ASSERT_TRUE(display.HasVisibleWindows());

    // The remote commands' background mode. The windows of the chain go
    // with it (a leak would show under LeakSanitizer): none is left on the
    // screen, none keeps the focus, and no key reaches one.
    window.reset();
    EXPECT_FALSE(display.HasVisibleWindows());
    EXPECT_EQ(display.GetFocus(), nullptr);
    EXPECT_FALSE(display.InjectKey(KEY_SELECT));
    Paint();
}

}  // namespace
