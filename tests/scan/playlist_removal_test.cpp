// A song taken out of a playlist stays out after the next start: the song
// database written afterwards no longer files it under that playlist, while
// the playlists that still hold it bring it back as before.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Playlists = std::map<std::string, std::vector<std::string>>;

class PlaylistRemoval;

struct Case {
    const char* name;
    // Takes songs out of playlists (or not) as a user or a rescan would.
    void (*change)(PlaylistRemoval& test);
    Playlists after_restart;
    bool one_still_listed;  // "One" keeps its playlist mark before the restart
};

class PlaylistRemoval : public ScanFixture, public testing::WithParamInterface<Case> {
  public:
    using ScanFixture::host;

    // Songs One, Two and Three; playlist "party" holds One and Two, "road"
    // holds Two. The library is then the one a start reads from the
    // database, as the records' playlist names are only stored there.
    PlaylistRemoval() {
        for (const char* title : {"One", "Two", "Three"})
            add_song(host.d_root_q, path_of(title), "A", "B", title);
        auto record = [this](const char* title) {
            return host.d_root_q->d_hash.get_hash(path_of(title).c_str());
        };
        host.d_root_q->add_child_node(record("One"), "party");
        host.d_root_q->add_child_node(record("Two"), "party");
        host.d_root_q->add_child_node(record("Two"), "road");
        LiravaQueue* started = restart();
        delete_queue(host.d_root_q);
        host.d_root_q = started;
        for (const char* title : {"One", "Two", "Three"}) songs[title] = record(title);
    }

    static std::string path_of(const std::string& title) { return "/music/A/B/" + title + ".mp3"; }
    _object* playlist(const char* name) { return child(menu(host.d_root_q, MENU_PLAYLIST), name); }
    // The entry of `title` in playlist `name`.
    _object* entry(const char* name, const char* title) {
        for (_object* node = playlist(name)->child; node; node = node->next)
            if (node->info == songs[title]) return node;
        return nullptr;
    }

    // What a rescan does to the library before it walks the folders: the
    // tree cleared, the menus added again, the songs filed again.
    void rescan() {
        LiravaQueue* library = host.d_root_q;
        library->clear_queue(1);
        library->add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
        library->add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
        for (const auto& [title, info] : songs) library->add_child_node(info, nullptr);
    }

    // Writes the library to the database and reads that into a new library,
    // as the end of a scan and the next start do.
    LiravaQueue* restart() {
        std::string path = dir / "db";
        testing::internal::CaptureStdout();
        scan.write_database(path.data(), host.d_root_q);
        LiravaQueue* next = new_library();
        EXPECT_EQ(scan.read_database(path.data(), next), 1);
        testing::internal::GetCapturedStdout();
        return next;
    }

    // The playlists of the library the next start reads.
    Playlists playlists_after_restart() {
        LiravaQueue* next = restart();
        Playlists found;
        for (_object* list = menu(next, MENU_PLAYLIST)->child; list; list = list->next)
            for (_object* node = list->child; node; node = node->next)
                found[list->title.get()].push_back(node->info->title.get());
        EXPECT_EQ(child_count(child(menu(next, MENU_ARTIST_ALBUM), "A")->child), 3);
        delete_queue(next);
        return found;
    }

    TempDir dir;
    std::map<std::string, _obj_info*> songs;
    LiravaQueue play{"Now Playing", QUEUE_REPEAT};
};

const Case CASES[] = {
    {"nothing removed",
     [](PlaylistRemoval&) {},
     {{"party", {"One", "Two"}}, {"road", {"Two"}}},
     true},
    {"an entry deleted",
     [](PlaylistRemoval& t) { t.host.d_root_q->delete_node(t.entry("party", "One")); },
     {{"party", {"Two"}}, {"road", {"Two"}}},
     false},
    {"a song deleted from one of its two playlists",
     [](PlaylistRemoval& t) { t.host.d_root_q->delete_node(t.entry("road", "Two")); },
     {{"party", {"One", "Two"}}},
     true},
    {"a whole playlist deleted",
     [](PlaylistRemoval& t) { t.host.d_root_q->delete_node(t.playlist("party")); },
     {{"road", {"Two"}}},
     false},
    {"the library cleared and filed again without the playlists (a rescan)",
     [](PlaylistRemoval& t) { t.rescan(); },
     {},
     false},
    {"a rescan that finds party again, holding One alone",
     [](PlaylistRemoval& t) {
         t.rescan();
         t.host.d_root_q->add_child_node(t.songs["One"], "party");
     },
     {{"party", {"One"}}},
     true},
    {"a copy in the play queue deleted (the edit window)",
     [](PlaylistRemoval& t) {
         t.play.copy_child_node(t.play.get_head(), t.playlist("party"), t.host.d_root_q);
         _object* copy = t.playlist("party")->link;
         t.play.delete_node(copy->child);
         t.play.delete_node(copy);
     },
     {{"party", {"One", "Two"}}, {"road", {"Two"}}},
     true},
    {"the play queue cleared (the edit window's clear all)",
     [](PlaylistRemoval& t) {
         t.play.copy_child_node(t.play.get_head(), t.playlist("party"), t.host.d_root_q);
         t.play.clear_queue(0);
     },
     {{"party", {"One", "Two"}}, {"road", {"Two"}}},
     true},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(PlaylistRemoval, ASongOutOfEveryPlaylistDoesNotComeBack) {
    const Case& c = GetParam();
    c.change(*this);
    EXPECT_EQ((songs["One"]->flags & SONG_IN_PLAYLIST) != 0, c.one_still_listed);
    EXPECT_EQ(playlists_after_restart(), c.after_restart);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaylistRemoval, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
