// The database file's record order is the path hash's walk: bucket by the low
// 12 bits of the path's hash, each chain in the order its records were made.
// Libraries built in sorted and shuffled order, with records dropped and files
// met again, must write exactly the order the plain chains give, and a file
// read back must keep that order and, once read, write itself again byte for
// byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/stringhash.h"
#include "tests/scan/db_bytes.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct Order {
    unsigned seed;
    bool shuffled;
};

class DatabaseOrder : public ScanFixture, public testing::WithParamInterface<Order> {
  protected:
    std::string write(LiravaQueue* queue, const char* name) {
        std::string path = dir / name;
        testing::internal::CaptureStdout();
        scan.write_database(path.data(), queue);
        testing::internal::GetCapturedStdout();
        return read_file(path);
    }
    // A start: writes `library` to `path`, reads it back into a new library
    // (the read must succeed) and deletes `library` unless it is the
    // application's; the new library.
    LiravaQueue* restart(LiravaQueue* library, std::string path) {
        testing::internal::CaptureStdout();
        scan.write_database(path.data(), library);
        LiravaQueue* next = new_library();
        EXPECT_EQ(scan.read_database(path.data(), next), 1);
        testing::internal::GetCapturedStdout();
        if (library != host.d_root_q) delete_queue(library);
        return next;
    }
    TempDir dir;
};

TEST_P(DatabaseOrder, FileFollowsThePlainChainsAndRoundTripsByteForByte) {
    const Order order = GetParam();
    std::mt19937 random(order.seed);
    const char* artists[] = {"ABBA", "Abba", "Blur", "blur", "Can", "Devo", "Eno", "Faust"};
    struct Song {
        std::string path, artist, album, title;
        uint32_t track;
    };
    std::vector<Song> songs;
    for (int i = 0; i < 5000; i++) {
        std::string artist = artists[random() % 8];
        std::string album = "Album " + std::to_string(random() % 40);
        std::string title = "Title " + std::to_string(random() % 700);
        songs.push_back({"/music/" + artist + "/" + album + "/" + std::to_string(i) + ".mp3",
                         artist, album, title, static_cast<uint32_t>(random() % 14)});
    }
    if (order.shuffled) {
        std::shuffle(songs.begin(), songs.end(), random);
    } else {
        std::sort(songs.begin(), songs.end(),
                  [](const Song& a, const Song& b) { return a.path < b.path; });
    }

    // The plain chains: 4096 of them, each in the order its records were made.
    std::map<unsigned long, std::list<std::string>> chains;
    auto chain_of = [&](const std::string& path) -> std::list<std::string>& {
        return chains[LiravaStringHash::hash_fun(path.c_str()) & 0xfff];
    };
    LiravaQueue* library = host.d_root_q;
    for (size_t i = 0; i < songs.size(); i++) {
        const Song& song = songs[i];
        if (i % 11 == 5) {
            // A file whose tags are refused: its record is made and dropped.
            _obj_info* dropped = library->alloc_song_info(song.path.c_str());
            library->delete_song_info(dropped);
            continue;
        }
        _obj_info* info = add_song(library, song.path, song.artist.c_str(), song.album.c_str(),
                                   song.title.c_str(), song.track, static_cast<uint32_t>(i));
        chain_of(song.path).push_back(song.path);
        if (i % 37 == 0) library->add_child_node(info, ("list " + std::to_string(i % 3)).c_str());
        if (i % 13 == 0) {
            // Met again by a later walk: the same record, nothing added.
            size_t kept = i / 2 % 11 == 5 ? i / 2 - 1 : i / 2;
            _obj_info* known = library->d_hash.get_hash(songs[kept].path.c_str());
            ASSERT_NE(known, nullptr);
            ASSERT_EQ(library->alloc_song_info(songs[kept].path.c_str()), known);
        }
    }

    // Writing names each playlist song's playlist in its record, so the
    // second write is the one a read gives back.
    write(library, "first.db");
    std::string written = write(library, "stable.db");
    db_bytes::File file = db_bytes::parse(written);
    ASSERT_TRUE(file.well_formed);
    std::vector<std::string> expected;
    for (const auto& [bucket, chain] : chains)
        expected.insert(expected.end(), chain.begin(), chain.end());
    ASSERT_GE(file.records.size(), expected.size());
    std::vector<std::string> library_part;
    for (size_t i = 0; i < expected.size(); i++)
        library_part.push_back(file.records[i].texts[5].value_or(""));
    EXPECT_EQ(library_part, expected);

    // From the first read on every write is the one before, byte for byte,
    // records in the same order.
    std::string previous = written;
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        std::string read_path = dir / (start == 0 ? "stable.db" : "again.db");
        LiravaQueue* restored = new_library();
        testing::internal::CaptureStdout();
        EXPECT_EQ(scan.read_database(read_path.data(), restored), 1);
        testing::internal::GetCapturedStdout();
        std::string rewritten = write(restored, "again.db");
        delete_queue(restored);
        db_bytes::File again = db_bytes::parse(rewritten);
        ASSERT_EQ(again.records.size(), file.records.size());
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(again.records[i].texts[5].value_or(""), expected[i]) << i;
        // Compared whole: a difference would print two files of a megabyte.
        if (start > 0) {
            EXPECT_TRUE(rewritten == previous);
        }
        previous = rewritten;
    }
}

INSTANTIATE_TEST_SUITE_P(SeedsSortedAndShuffled, DatabaseOrder,
                         testing::Values(Order{1, false}, Order{1, true}, Order{2, true},
                                         Order{3, false}, Order{4, true}));

// A song of a playlist is written with its playlist's name and read back into
// that playlist from its library record already; its playlist record then
// finds it there. It must stay marked as a playlist entry, or the file after
// the next start loses the playlist.
TEST_F(DatabaseOrder, PlaylistsSurviveManyStarts) {
    _obj_info* song = add_song(host.d_root_q, "/music/A/B/1.mp3", "A", "B", "One", 1, 10);
    add_song(host.d_root_q, "/music/A/B/2.mp3", "A", "B", "Two", 2, 20);
    host.d_root_q->add_child_node(song, "party");
    std::string path = dir / "db";
    LiravaQueue* library = host.d_root_q;
    for (int start = 0; start < 4; start++) {
        SCOPED_TRACE(start);
        library = restart(library, path);
        _object* party = child(menu(library, MENU_PLAYLIST), "party");
        ASSERT_NE(party, nullptr);
        EXPECT_EQ(child_count(party), 1);
        _obj_info* restored = library->d_hash.get_hash("/music/A/B/1.mp3");
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->flags & (SONG_IN_LIBRARY | SONG_IN_PLAYLIST),
                  SONG_IN_LIBRARY | SONG_IN_PLAYLIST);
    }
    delete_queue(library);
}

// A playlist keeps the order of its file through any number of starts,
// whichever order the path hash puts its songs in; a song of two playlists
// keeps its place in both.
TEST_F(DatabaseOrder, PlaylistsKeepTheirOrderAcrossStarts) {
    LiravaQueue* library = host.d_root_q;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; i++) {
        paths.push_back("/music/A/B/" + std::to_string(i) + ".mp3");
        add_song(library, paths.back(), "A", "B", ("Song " + std::to_string(i)).c_str(),
                 static_cast<uint32_t>(i % 9), 1000);
    }
    // Playlist order: reversed for one list, every third song for the other.
    std::vector<std::string> party(paths.rbegin(), paths.rend()), quiet;
    for (size_t i = 0; i < paths.size(); i += 3) quiet.push_back(paths[(i * 7) % paths.size()]);
    for (const std::string& path : party)
        library->add_child_node(library->d_hash.get_hash(path.c_str()), "party");
    for (const std::string& path : quiet)
        library->add_child_node(library->d_hash.get_hash(path.c_str()), "quiet");

    auto entries = [](_object* list) {
        std::vector<std::string> order;
        for (_object* node = list ? list->child : nullptr; node; node = node->next)
            order.push_back(node->info->path.str());
        return order;
    };
    std::string path = dir / "db";
    for (int start = 0; start < 3; start++) {
        SCOPED_TRACE(start);
        library = restart(library, path);
        EXPECT_EQ(entries(child(menu(library, MENU_PLAYLIST), "party")), party);
        EXPECT_EQ(entries(child(menu(library, MENU_PLAYLIST), "quiet")), quiet);
    }
    delete_queue(library);
}

}  // namespace
