// The scanner files thousands of songs into the library while another thread
// plays from it and edits a play queue, as the player and the browse window
// do. Meant for the ThreadSanitizer build as much as for the checks at the end.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

constexpr int SONGS = 3000;
constexpr int PLAYLIST_EVERY = 10;
constexpr int SORT_EVERY = 500;
constexpr size_t PLAY_QUEUE_LIMIT = 40;

std::string numbered(const char* format, int n) {
    char text[64];
    snprintf(text, sizeof(text), format, n);
    return text;
}

// The scanner: records allocated and filled, then filed under every menu and
// now and then under a playlist.
void file_songs(LiravaQueue& library) {
    for (int i = 0; i < SONGS; i++) {
        std::string path = numbered("/music/song%05d.mp3", i);
        // Every thirteenth song spells its artist in capitals: same category.
        std::string artist = numbered(i % 13 ? "Artist %d" : "ARTIST %d", (i * 7) % (SONGS / 40));
        std::string album = numbered("Album %d", i % (SONGS / 10));
        std::string title = numbered("Title %d", (i * 31) % SONGS);
        std::string genre = numbered("Genre %d", i % 20);
        std::string year = numbered("%d", 1960 + i % 50);
        _obj_info* info =
            make_song(library, {path.c_str(), artist.c_str(), album.c_str(), title.c_str(),
                                static_cast<uint32_t>(i % 12), genre.c_str(), year.c_str()});
        ASSERT_NE(info, nullptr);
        library.add_child_node(info, nullptr);
        if (i % PLAYLIST_EVERY == 0)
            library.add_child_node(info, numbered("List %d", i % 5).c_str());
        unsigned long flags = 0;
        EXPECT_EQ(library.is_queued(info, &flags), 1);
        if (i % SORT_EVERY == 0) library.sort_songs();
    }
}

// The player and the browse window: play from the library, peek at what
// comes next, copy entries and whole artists into the play queue, play from
// it, go back, delete and move its nodes.
void play_and_edit(LiravaQueue& library, LiravaQueue& play, const std::atomic<bool>& filing) {
    std::mt19937 random(7);
    _object* artists_menu = library.d_menus[1];  // menus are added before the threads start
    for (int round = 0; filing || round < 200; round++) {
        if (_object* entry = library.pop()) {
            LiravaQueue::set_playing(entry);
            LiravaQueue::finish_playing(entry);
        }
        library.get_next();

        long count = library.get_num_nodes();
        _object* entry = count ? library.get_node(random() % count) : nullptr;
        if (count) {
            // The list only grows here, so an index below the count is always there.
            ASSERT_NE(entry, nullptr);
            EXPECT_NE(entry->info, nullptr);
        }
        if (entry && round % 3 == 0) play.copy_child_node(play.get_head(), entry, &library);

        if (round % 7 == 0) {
            library.lock();
            _object* artist = artists_menu->child;
            for (unsigned steps = random() % 8; artist && steps; steps--) artist = artist->next;
            library.unlock();
            if (artist) play.copy_child_node(play.get_head(), artist, &library);
        }

        if (_object* playing = play.pop()) {
            LiravaQueue::set_playing(playing);
            LiravaQueue::finish_playing(playing);
        }
        play.get_next();
        if (round % 11 == 0) play.un_pop();

        std::vector<_object*> queued = children(play.get_head());
        if (!queued.empty()) {
            play.move_node(queued[random() % queued.size()], random() % 2);
            if (queued.size() > PLAY_QUEUE_LIMIT || round % 5 == 0)
                play.delete_node(queued[random() % queued.size()]);
        }
        if (round % 50 == 0) {
            long records = 0;
            library.enumerate_records(
                [](_obj_info* info, void* user) {
                    if (info->path) ++*static_cast<long*>(user);
                },
                &records);
            EXPECT_LE(records, SONGS);
        }
    }
}

long count_entries(const _object* node) {
    long count = 0;
    for (const _object* child = node->child; child; child = child->next) {
        count += child->child ? count_entries(child)
                              : (node_has(child, NODE_ENTRY) && child->info ? 1 : 0);
    }
    return count;
}

// Siblings in their parent's order, and links of the library in pairs.
void expect_ordered_and_linked(const _object* parent) {
    const _object* previous = nullptr;
    uint32_t parent_flags = node_flags_load(parent);
    for (const _object* child = parent->child; child; previous = child, child = child->next) {
        if (previous && (parent_flags & NODE_TRACK_ORDER)) {
            EXPECT_LE(previous->info->track & TRACK_NUMBER_MASK,
                      child->info->track & TRACK_NUMBER_MASK);
        } else if (previous && !(parent_flags & NODE_ENTRY) &&
                   !(node_flags_load(child) & MENU_TYPE_MASK)) {
            EXPECT_LE(compare_node_titles(previous, child, false), 0)
                << node_title_text(previous) << " / " << node_title_text(child);
        }
        EXPECT_EQ(node_has(child, NODE_QUEUED), child->link != nullptr) << child->title;
        if (child->link) {
            EXPECT_EQ(child->link->link, child) << child->title;
        }
        expect_ordered_and_linked(child);
    }
}

TEST(QueueStress, FilingWhilePlayingCopyingAndEditing) {
    ScopedTextPool pool;
    LiravaQueue library("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(library);
    const char* names[] = {"Playlists", "Artist/Album", "Genre/Artist/Album", "All Tracks"};
    const uint32_t types[] = {MENU_PLAYLIST, MENU_ARTIST_ALBUM, MENU_GENRE_ARTIST_ALBUM,
                              MENU_ALL_TRACKS};
    for (int i = 0; i < 4; i++)
        ASSERT_NE(library.add_menu_node(names[i], types[i] | NODE_CATEGORY), nullptr);
    LiravaQueue play("Now Playing", QUEUE_REPEAT);

    std::atomic<bool> filing{true};
    std::thread scanner([&] {
        file_songs(library);
        filing = false;
    });
    play_and_edit(library, play, filing);
    scanner.join();

    EXPECT_EQ(library.get_record_count(), static_cast<unsigned long>(SONGS));
    EXPECT_EQ(library.d_num_records, SONGS);
    const long playlist_songs = (SONGS + PLAYLIST_EVERY - 1) / PLAYLIST_EVERY;
    EXPECT_EQ(count_entries(library.d_menus[0]), playlist_songs);
    for (int menu = 1; menu < 4; menu++)
        EXPECT_EQ(count_entries(library.d_menus[menu]), SONGS) << names[menu];
    EXPECT_EQ(library.get_num_nodes(), 3 * SONGS + playlist_songs);

    library.sort_songs();
    EXPECT_EQ(song_list(library), entries_in_tree_order(library));
    expect_links_consistent(library);
    expect_ordered_and_linked(library.get_head());

    // The play queue is renumbered after every edit.
    EXPECT_EQ(song_list(play), entries_in_tree_order(play));
    expect_links_consistent(play);
    for (_object* copy : entries_in_tree_order(play)) {
        if (copy->link) {
            EXPECT_EQ(copy->link->link, copy);
        }
    }
}

}  // namespace
