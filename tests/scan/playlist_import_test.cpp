// Importing M3U and PLS playlists: from the walk, from the command line (and
// remote commands) into the once queue, and stream entries.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scan/stream_info.h"
#include "tests/scan/scan_fixture.h"
#include "tests/scan/tagged_mp3.h"
#include "tests/support/temp_dir.h"

namespace {

// Artist and album are fixed and only the title varies, so a test can tell from the title whether
// the tag or the playlist supplied it.
std::string tagged(const std::string& title) {
    return tagged_mp3({{"TPE1", "Tag Artist"}, {"TALB", "Tag Album"}, {"TIT2", title}});
}

class PlaylistImportTest : public ScanFixture {
  protected:
    // Stream entries take the type of the MP3 extension, so the codec is registered before a test
    // imports any.
    PlaylistImportTest() {
        host.d_file_types.add_codec("MP3", STREAM_EXTENSION);
        host.wire_readers(false);
    }
    // Scans a directory tree into the library queue. Each call replaces out, so output must be
    // checked before the next walk or load.
    void walk(const std::string& path) {
        testing::internal::CaptureStdout();
        std::string dir = path;
        scan.start_scan(dir.data());
        out = testing::internal::GetCapturedStdout();
    }
    // Loads one path as the command line would, which files its songs in the once queue instead of
    // the library.
    void load(const std::string& path) {
        testing::internal::CaptureStdout();
        std::string copy = path;
        scan.load_files(copy.data());
        out = testing::internal::GetCapturedStdout();
    }
    // Returns the library's playlist node of that name, or null if the import made none.
    _object* playlist(const std::string& name) {
        return child(menu(host.d_root_q, MENU_PLAYLIST), name);
    }
    // The records of the entries under `parent`, in order.
    static std::vector<_obj_info*> entries(_object* parent) {
        std::vector<_obj_info*> records;
        for (_object* node = parent ? parent->child : nullptr; node; node = node->next)
            records.push_back(node->info);
        return records;
    }
    // An entry without a record is shown as (none), so it appears as a mismatch in the comparison
    // instead of a null access.
    static std::vector<std::string> paths(_object* parent) {
        std::vector<std::string> result;
        for (_obj_info* info : entries(parent))
            result.push_back(info ? info->path.str() : "(none)");
        return result;
    }

    TempDir root;
    std::string out;
};

// The playlist mixes usable entries with ones that must be skipped. Of its nine lines that are not
// comments, five become entries: the network path, notes.txt, noextension and the playlist's own
// name add nothing. Backslashes count as path separators, and the long run of ../ climbs to the
// root, from where the rest of the line leads back down into the temporary directory.
TEST_F(PlaylistImportTest, WalkedM3uBecomesAPlaylistInFileOrder) {
    root.write_file("Artist/Album/01-One.mp3", "x");
    root.write_file("Artist/Album/02-Two.mp3", "x");
    root.write_file("Other/Disc/03-Three.ogg", "x");
    root.write_file("Artist/Album/tagged.mp3", tagged("Tag Title"));
    root.write_file("lists/party.m3u",
                    "#EXTM3U\r\n"
                    "#EXTINF:215,Some Song\r\n"
                    "../Artist/Album/02-Two.mp3\r\n"
                    "#EXTINF:33,Not The Tag Title\r\n"
                    "..\\Artist\\Album\\tagged.mp3\r\n"
                    "// a comment\r\n"
                    "\\\\server\\share\\song.mp3\r\n"
                    "notes.txt\r\n"
                    "noextension\r\n"
                    "party.m3u\r\n" +
                        std::string(10000, 'y') + ".mp3\r\n" +
                        "../../../../../../../../../../../../../../../../../../../../" +
                        root.path().substr(1) + "/Other/Disc/03-Three.ogg\r\n" +
                        root / "Artist/Album/01-One.mp3");  // no newline at the end
    walk(root.path());

    _object* party = playlist("party");
    ASSERT_NE(party, nullptr) << out;
    // The entry of too long a name is kept as far as its path could be read.
    std::vector<std::string> party_paths = paths(party);
    // The count must hold before index 2 is used below.
    ASSERT_EQ(party_paths.size(), 5u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(party_paths[2].rfind(root / "lists/yyyy", 0), 0u);
    // The shortened path has passed its own check; putting the full name in its place lets the
    // whole list be compared at once, order included.
    party_paths[2] = root / ("lists/" + std::string(10000, 'y') + ".mp3");
    EXPECT_EQ(party_paths, (std::vector<std::string>{
                               root / "Artist/Album/02-Two.mp3",
                               root / "Artist/Album/tagged.mp3",
                               // Untagged and outside the naming pattern: kept,
                               // named after its file.
                               root / ("lists/" + std::string(10000, 'y') + ".mp3"),
                               root / "Other/Disc/03-Three.ogg",
                               root / "Artist/Album/01-One.mp3",
                           }));
    std::vector<_obj_info*> songs = entries(party);
    ASSERT_EQ(songs.size(), 5u);
    // Untagged: the #EXTINF title and duration.
    EXPECT_STREQ(songs[0]->title, "Some Song");
    EXPECT_STREQ(songs[0]->artist, "Artist");
    // The playlist gives seconds and the record holds milliseconds: 215 becomes 215000.
    EXPECT_EQ(songs[0]->duration, 215000u);
    // Tagged: its tag title, the #EXTINF duration.
    EXPECT_STREQ(songs[1]->title, "Tag Title");
    // Title and duration are decided separately: the tag keeps its title, while the missing
    // duration is filled from the list, 33 seconds as 33000.
    EXPECT_EQ(songs[1]->duration, 33000u);
    // The #EXTINF information went with the entry after it, not beyond.
    EXPECT_STREQ(songs[3]->title, "Three");
    // No #EXTINF line stands before this entry, so a duration other than 0 would have leaked from
    // an earlier one.
    EXPECT_EQ(songs[3]->duration, 0u);
    EXPECT_EQ(songs[0]->flags & SONG_IN_PLAYLIST, SONG_IN_PLAYLIST);
    EXPECT_NE(out.find("Playlist name now = party\n"), std::string::npos);
    EXPECT_NE(out.find("No extension info for txt\n"), std::string::npos);
    EXPECT_NE(out.find("longer than 4095 bytes"), std::string::npos);
    // The songs of the walk are in the library as well.
    EXPECT_NE(filed("Artist", "Album", "One"), nullptr);
}

TEST_F(PlaylistImportTest, RelativeEntriesStopAtTheRoot) {
    std::string list =
        root.write_file("music/lists/up.m3u", "../other/song.mp3\n../../../../../../top.mp3\n");
    // Set before the import, whose messages about added paths are what the test reads.
    LiravaDebug::debug_flag = 10;
    std::string name = "up.m3u";
    std::string dir = root / "music/lists";
    testing::internal::CaptureStdout();
    scan.add_m3u(dir.data(), name.data(), list.data());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Adding " + root / "music/other/song.mp3" + " to playlist\n"),
              std::string::npos);
    EXPECT_NE(out.find("Adding /top.mp3 to playlist\n"), std::string::npos) << out;
}

// Empty, random-looking and malformed lists must all leave the library without a record, and the
// walk must come to its end.
TEST_F(PlaylistImportTest, BadPlaylistsImportNothingAndEndWell) {
    std::string junk;
    // The factor 131 is odd, so every 256 steps run through all byte values, zero bytes and line
    // ends included. The sequence starts 7, 138, 13 and is the same on each run.
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 131 + 7) & 0xff);
    root.write_file("a/empty.m3u", "");
    root.write_file("a/junk.m3u", junk);
    root.write_file("a/junk.pls", junk);
    // These lines lack the colon, the comma, the number or the title in turn, and no song follows
    // them.
    root.write_file("a/extinf.m3u", "#EXTINF\n#EXTINF:\n#EXTINF:,\n#EXTINF:5\n#EXTINF:x,\n");
    root.write_file("a/long.pls", "File1=" + std::string(10000, '\\') + "\nTitle1=x");
    walk(root.path());
    EXPECT_EQ(host.d_root_q->get_record_count(), 0u);

    std::string missing = root / "missing.m3u";
    std::string dir = root.path();
    testing::internal::CaptureStdout();
    // Here the playlist name is null and the file does not exist, so the import must end with a
    // message and use neither.
    scan.add_m3u(dir.data(), nullptr, missing.data());
    scan.add_pls(dir.data(), nullptr, missing.data());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to open playlist " + missing), std::string::npos);
}

// Title and length from the list fill only what the song's own tags leave open. a.mp3 has no title
// and takes From The List, while b.mp3 keeps B Title. A length of 61 becomes 61000, and -1 becomes
// 0.
TEST_F(PlaylistImportTest, PlsEntriesTakeTitleAndLength) {
    root.write_file("Music/a.mp3", tagged_mp3({{"TPE1", "A"}, {"TALB", "B"}}));  // no title
    root.write_file("Music/b.mp3", tagged("B Title"));
    root.write_file("Music/untagged.mp3", "x");
    root.write_file("Music/radio.pls",
                    "[playlist]\n"
                    "File1=a.mp3\nTitle1=From The List\nLength1=61\n"
                    "File2=b.mp3\nTitle2=Ignored\nLength2=-1\n"
                    "File3=untagged.mp3\n"
                    "File4=http://radio.example:8000/live\nTitle4=My Radio\nLength4=-1\n"
                    "File5=https://secure.example/stream\n"
                    "NumberOfEntries=5\n");
    walk(root.path());
    _object* radio = playlist("radio");
    ASSERT_NE(radio, nullptr) << out;
    // Four of the five entries remain: untagged.mp3 has no tags and does not fit the naming
    // pattern, so a PLS import drops it. Relative names are resolved against the playlist's
    // folder, and addresses are kept as written.
    EXPECT_EQ(paths(radio), (std::vector<std::string>{root / "Music/a.mp3", root / "Music/b.mp3",
                                                      "http://radio.example:8000/live",
                                                      "https://secure.example/stream"}));
    std::vector<_obj_info*> songs = entries(radio);
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_STREQ(songs[0]->title, "From The List");
    EXPECT_EQ(songs[0]->duration, 61000u);
    EXPECT_STREQ(songs[1]->title, "B Title");
    EXPECT_EQ(songs[1]->duration, 0u);
    // The two streams have no file to read tags from, so these fields are filled with fixed texts.
    for (int i : {2, 3}) {
        SCOPED_TRACE(songs[i]->path.str());
        EXPECT_STREQ(songs[i]->artist, "Streaming Audio");
        EXPECT_STREQ(songs[i]->album, "Internet");
        EXPECT_STREQ(songs[i]->genre, "None");
        EXPECT_STREQ(songs[i]->year, "0000");
        EXPECT_EQ(songs[i]->duration, 0u);
        EXPECT_EQ(songs[i]->flags & SONG_TYPE_MASK, LiravaFileTypes::extension_id("MP3"));
        EXPECT_EQ(songs[i]->flags & SONG_ART_FILE_MASK, 0u);
    }
    EXPECT_STREQ(songs[2]->title, "My Radio");
    // File5 has no title line, so its title is the address without the scheme.
    EXPECT_STREQ(songs[3]->title, "secure.example/stream");
    // The untagged file outside the naming pattern is filed under its file name.
    const _obj_info* untagged =
        host.d_root_q->d_hash.get_hash((root / "Music/untagged.mp3").c_str());
    // The walk meets the file on its own and files it in the library, although the playlist left
    // it out.
    ASSERT_NE(untagged, nullptr);
    EXPECT_STREQ(untagged->title, "untagged");
}

// Writes the library to a database, reads it into a second queue and checks that the stream entry
// comes back under its playlist. There is no file to read again, so address, tags and type must
// all be restored from the database.
TEST_F(PlaylistImportTest, StreamEntriesTravelThroughTheDatabase) {
    root.write_file("Music/radio.pls", "File1=http://radio.example/live\nTitle1=Live\n");
    walk(root.path());
    std::string db = root / "songs.db";
    testing::internal::CaptureStdout();
    scan.write_database(db.data(), host.d_root_q);
    LiravaQueue* restored = new_library();
    EXPECT_EQ(scan.read_database(db.data(), restored), 1);
    // The output is not needed, but the capture has to end before another can start.
    testing::internal::GetCapturedStdout();
    _object* radio = child(menu(restored, MENU_PLAYLIST), "radio");
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(radio->child, nullptr);
    _obj_info* live = radio->child->info;
    EXPECT_EQ(live->path.str(), "http://radio.example/live");
    EXPECT_STREQ(live->title, "Live");
    EXPECT_STREQ(live->artist, "Streaming Audio");
    EXPECT_EQ(live->flags & SONG_TYPE_MASK, LiravaFileTypes::extension_id("MP3"));
    // The live record belongs to this queue, so the queue is deleted only after the last check on
    // it.
    delete_queue(restored);
}

// With no title set, find_tag uses the address after the scheme, whatever the scheme's case. In
// http:x the two slashes are missing, so nothing is cut off. A title already there is kept.
TEST_F(PlaylistImportTest, StreamTagsAreMadeUp) {
    struct Case {
        const char* url;
        const char* title;  // the record's before
        const char* expected;
    } cases[] = {
        {"http://radio.example/live", nullptr, "radio.example/live"},
        {"HTTPS://radio.example/live", nullptr, "radio.example/live"},
        {"http:x", nullptr, "http:x"},
        {"http://radio.example/live", "Kept", "Kept"},
    };
    for (const Case& c : cases) {
        _obj_info info{};
        info.title = pooled(c.title);
        // Track 7 with three plays. The check below expects the track number to be cleared and the
        // play count to stay.
        info.track = 3 * TRACK_PLAY_COUNT_ONE + 7;
        std::string url = c.url;
        EXPECT_EQ(LiravaStreamInfo::find_tag(url.data(), &info), 1);
        EXPECT_STREQ(info.title, c.expected);
        EXPECT_STREQ(info.artist, "Streaming Audio");
        EXPECT_EQ(info.track, 3 * TRACK_PLAY_COUNT_ONE);
    }
}

// Entries are resolved against the folder of the list, so Album/02-Two.mp3 is found below Artist.
// The M3U brings two songs and the PLS one, three in all. They go straight into the once queue,
// and no playlist node appears in the library. This must hold with d_files_mode on and off.
TEST_F(PlaylistImportTest, CommandLinePlaylistsGoToTheOnceQueue) {
    root.write_file("Artist/Album/01-One.mp3", "x");
    root.write_file("Artist/Album/02-Two.mp3", "x");
    root.write_file("Artist/Album/03-Three.mp3", tagged("Three Tagged"));
    std::string m3u = root.write_file("Artist/list.m3u", "Album/02-Two.mp3\nAlbum/01-One.mp3\n");
    std::string pls =
        root.write_file("Artist/list.PLS", "[playlist]\nFile1=Album/03-Three.mp3\nTitle1=T\n");
    for (bool files_mode : {true, false}) {
        SCOPED_TRACE(files_mode ? "-f" : "append");
        scan.d_files_mode = files_mode;
        load(m3u);
        load(pls);
        _object* all_tracks = menu(host.d_once_q, MENU_ALL_TRACKS);
        EXPECT_EQ(child_count(all_tracks), 3);
        EXPECT_EQ(host.d_root_q->get_record_count(), 0u);
        EXPECT_EQ(menu(host.d_root_q, MENU_PLAYLIST)->child, nullptr);
        // The tag's title wins over Title1=T from the list.
        EXPECT_STREQ(
            host.d_once_q->d_hash.get_hash((root / "Artist/Album/03-Three.mp3").c_str())->title,
            "Three Tagged");
        // A new queue for the next round, so that it cannot pass on songs left by this one.
        delete_queue(host.d_once_q);
        host.d_once_q = new LiravaQueue("Command Line", QUEUE_ONCE);
        // The new queue needs its All Tracks node before the next load, as the checks look the
        // songs up under it.
        host.d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    }
}

TEST_F(PlaylistImportTest, AbortStopsAnImport) {
    root.write_file("Artist/Album/01-One.mp3", "x");
    std::string list = root.write_file("list.m3u", "Artist/Album/01-One.mp3\n");
    // The stop is requested before the load begins and must still hold then: the list and its song
    // exist, yet nothing may be queued.
    host.abort_scan();
    load(list);
    EXPECT_EQ(host.d_once_q->get_record_count(), 0u);
}

}  // namespace
