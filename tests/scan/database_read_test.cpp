// Reading the song database back: round trips, the old format, and files that
// are missing, damaged or cut short.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/scan/db_bytes.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using db_bytes::Texts;

// Feeds database files, mostly built byte by byte, to the scanner's reader and checks what it
// restores, prints and returns. A test composes a header and records with db_bytes, reads them
// into a fresh library through the fixture, then looks for songs both in the path hash and in the
// menu tree, since a record can exist without being filed. The damage tests share one rule: a bad
// record may be lost, its neighbours may not, and a file that was found damaged is kept as a copy.
// The constant holds the type bits put in the flags of the records built here.
constexpr uint32_t MP3 = 3504;

// Owns the library that is read into. Tests that read several files delete and replace it before
// each read, so songs from an earlier file cannot satisfy a later check; the destructor deletes
// whichever library is current.
class DatabaseReadTest : public ScanFixture {
  protected:
    DatabaseReadTest() : restored(new_library()) {}
    ~DatabaseReadTest() override { delete_queue(restored); }

    // Reads `bytes` as a database file into `restored`; returns the result
    // and leaves the printed lines in `out`.
    int read_bytes(const std::string& bytes) {
        std::string path = dir.write_file("db", bytes);
        return read_path(path);
    }
    // Returns the reader's result and replaces `out` with what this read printed to stdout.
    // Capture covers only the read itself, so lines printed by a preceding write do not end up in
    // `out`.
    int read_path(std::string path) {
        testing::internal::CaptureStdout();
        int result = scan.read_database(path.data(), restored);
        out = testing::internal::GetCapturedStdout();
        return result;
    }
    bool printed(const std::string& text) { return out.find(text) != std::string::npos; }

    // The texts of a complete library song of artist A, album B.
    static Texts song(const std::string& title, const char* seventh = nullptr) {
        // The order is that of the file's text fields, with the path at index 5. Index 6 stays
        // unset unless given; it holds the playlist's name in the current format and the cover art
        // file's path in the old one.
        Texts texts{"A", "B", title, "Rock", "1999", "/music/A/B/" + title + ".mp3"};
        if (seventh) texts[6] = seventh;
        return texts;
    }
    // Finds the record by its path alone, whether or not it is filed in a menu. Compare
    // restored_entry, which walks the artist and album menu and so proves that the song was filed.
    _obj_info* restored_record(const std::string& title) {
        return restored->d_hash.get_hash(("/music/A/B/" + title + ".mp3").c_str());
    }
    _object* restored_entry(const std::string& title) {
        return child(child(child(menu(restored, MENU_ARTIST_ALBUM), "A"), "B"), title);
    }

    TempDir dir;
    LiravaQueue* restored;
    std::string out;
};

TEST_F(DatabaseReadTest, RoundTripRebuildsSongsPlaylistsPlayCountsAndDurations) {
    _obj_info* one =
        add_song(host.d_root_q, "/music/A/B/One.mp3", "A", "B", "One", 0x00090001, 1000);
    add_song(host.d_root_q, "/music/A/B/Two.mp3", "A", "B", "Two", 0x00000002, 215000);
    // The same record is now in the library and in a playlist. It must come back as one record
    // with both flags set, which is why the count below is 2 and not 3.
    host.d_root_q->add_child_node(one, "party");
    std::string path = dir / "db";
    scan.write_database(path.data(), host.d_root_q);

    ASSERT_EQ(read_path(path), 1) << out;
    EXPECT_EQ(restored->get_record_count(), 2u);
    for (const char* title : {"One", "Two"}) {
        SCOPED_TRACE(title);
        EXPECT_NE(restored_entry(title), nullptr);
        EXPECT_NE(
            child(child(child(child(menu(restored, MENU_GENRE_ARTIST_ALBUM), "Rock"), "A"), "B"),
                  title),
            nullptr);
        EXPECT_NE(child(menu(restored, MENU_ALL_TRACKS), std::string("A / ") + title), nullptr);
    }
    _object* party = child(menu(restored, MENU_PLAYLIST), "party");
    ASSERT_NE(party, nullptr);
    ASSERT_EQ(child_count(party), 1);
    EXPECT_EQ(party->child->info->path.str(), "/music/A/B/One.mp3");

    _obj_info* first = restored_record("One");
    _obj_info* second = restored_record("Two");
    ASSERT_TRUE(first && second);
    // This track value has bits in its upper half as well, so a reader that kept only the low 16
    // bits would fail here.
    EXPECT_EQ(first->track, 0x00090001u);
    EXPECT_EQ(first->duration, 1000u);
    EXPECT_EQ(second->track, 0x00000002u);
    EXPECT_EQ(second->duration, 215000u);
    EXPECT_EQ(first->flags & SONG_TYPE_MASK, MP3);
    EXPECT_EQ(first->flags & (SONG_IN_LIBRARY | SONG_IN_PLAYLIST),
              SONG_IN_LIBRARY | SONG_IN_PLAYLIST);
    EXPECT_STREQ(first->genre, "Rock");
    // Texts come from the pool, shared with every other user.
    EXPECT_EQ(first->artist, pooled("A"));
}

TEST_F(DatabaseReadTest, PlaylistOnlyRecordsGoToTheirPlaylistAlone) {
    // All three records are well formed; only the tree flags and the seventh text differ, and
    // these decide where each song goes.
    std::string bytes = db_bytes::header(db_bytes::VERSION, 3) +
                        db_bytes::record(MP3 | SONG_IN_PLAYLIST, 0, 0, song("Listed", "party")) +
                        // In a playlist, but its name is missing: filed nowhere.
                        db_bytes::record(MP3 | SONG_IN_PLAYLIST, 0, 0, song("Nameless")) +
                        // In no tree when written: dropped.
                        db_bytes::record(MP3, 0, 0, song("Loose"));
    ASSERT_EQ(read_bytes(bytes), 1) << out;
    EXPECT_EQ(restored_entry("Listed"), nullptr);
    _object* party = child(menu(restored, MENU_PLAYLIST), "party");
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(child_count(party), 1);
    _obj_info* nameless = restored_record("Nameless");
    ASSERT_NE(nameless, nullptr);
    // The playlist flag was set in the file, but the song was filed nowhere, so the flag must be
    // gone from the record. The record itself stays, unlike that of "Loose", which had no tree
    // flag at all.
    EXPECT_EQ(nameless->flags & SONG_IN_TREE_MASK, 0u);
    EXPECT_EQ(restored_record("Loose"), nullptr);
}

TEST_F(DatabaseReadTest, OldFormatNamesTheCoverArtFile) {
    std::string bytes =
        db_bytes::header(db_bytes::VERSION_OLD, 3) +
        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Folder", "/music/A/B/folder.jpg")) +
        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Png", "/music/A/B/cover.png")) +
        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Thumb", "/music/A/B/folder.thm"));
    ASSERT_EQ(read_bytes(bytes), 1) << out;
    ASSERT_TRUE(restored_record("Folder") && restored_record("Png") && restored_record("Thumb"));
    // The file name selects the art code: folder.jpg gives 2 and folder.thm gives 4. A name the
    // reader does not know, such as cover.png, gives 0 and a printed line, but the song is still
    // filed.
    EXPECT_EQ(restored_record("Folder")->flags & SONG_ART_FILE_MASK, 2u << SONG_ART_FILE_SHIFT);
    EXPECT_EQ(restored_record("Thumb")->flags & SONG_ART_FILE_MASK, 4u << SONG_ART_FILE_SHIFT);
    EXPECT_EQ(restored_record("Png")->flags & SONG_ART_FILE_MASK, 0u);
    // In the old format the seventh text must not be taken for a playlist name.
    EXPECT_EQ(restored_record("Folder")->playlist, nullptr);
    EXPECT_TRUE(printed("read_database: Unknown cover art type (/music/A/B/cover.png)\n"));
    EXPECT_NE(restored_entry("Png"), nullptr);
}

TEST_F(DatabaseReadTest, Latin1TextsOfOlderDatabasesAreReadAsUtf8) {
    // Written before texts were UTF-8: Latin-1 bytes; the path stays the
    // bytes it is, to open the file by.
    const std::string path = "/music/Bj\xf6rk/Caf\xe9.mp3";
    const Texts latin1{"Bj\xf6rk", "Caf\xe9", "S\xf8ren", "M\xfasica", "1999", path};
    // These texts are UTF-8 already and must not be converted a second time, which would turn each
    // byte of the two-byte letter in the title into a character of its own.
    const Texts utf8{"\xd0\x9f\xd1\x80", "\xe6\x97\xa5", "Bj\xc3\xb6rk", "Rock", "2000",
                     "/music/utf8.mp3"};
    // Both versions are tried with both encodings in one file, so the choice has to come from the
    // texts and not from the version number.
    for (uint32_t version : {db_bytes::VERSION_OLD, db_bytes::VERSION}) {
        SCOPED_TRACE(version);
        delete_queue(restored);
        restored = new_library();
        std::string bytes = db_bytes::header(version, 2) +
                            db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, latin1) +
                            db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, utf8);
        ASSERT_EQ(read_bytes(bytes), 1) << out;
        // The lookup uses the raw Latin-1 bytes; a path converted to UTF-8 would hash differently
        // and no longer name the file on disk.
        const _obj_info* old = restored->d_hash.get_hash(path.c_str());
        ASSERT_NE(old, nullptr);
        EXPECT_STREQ(old->artist, "Bj\xc3\xb6rk");
        EXPECT_STREQ(old->album, "Caf\xc3\xa9");
        EXPECT_STREQ(old->title, "S\xc3\xb8ren");
        EXPECT_STREQ(old->genre, "M\xc3\xbasica");
        EXPECT_EQ(old->path.str(), path);
        const _obj_info* current = restored->d_hash.get_hash("/music/utf8.mp3");
        ASSERT_NE(current, nullptr);
        EXPECT_STREQ(current->artist, "\xd0\x9f\xd1\x80");
        EXPECT_STREQ(current->album, "\xe6\x97\xa5");
        EXPECT_STREQ(current->title, "Bj\xc3\xb6rk");
    }
}

TEST_F(DatabaseReadTest, OneDamagedByteCostsOneRecord) {
    std::string first = db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("One"));
    std::string damaged = db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Two"));
    std::string third = db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Three"));
    // The fixed part takes 32 bytes, and "A" and "B" with their NULs take the next 4, so this
    // turns the T of "Two" into t. All lengths stay right, so only the checksum can notice, and
    // the reader still knows where the third record starts.
    damaged[32 + 4] ^= 0x20;  // a letter of the album text
    ASSERT_EQ(read_bytes(db_bytes::header(db_bytes::VERSION, 3) + first + damaged + third), 1);
    EXPECT_TRUE(printed("read_database: Checksum mismatach.\n"));
    EXPECT_NE(restored_entry("One"), nullptr);
    EXPECT_EQ(restored_record("Two"), nullptr);
    EXPECT_NE(restored_entry("Three"), nullptr);
}

TEST_F(DatabaseReadTest, TextNotEndingWhereItsLengthSaysDropsTheRecord) {
    // The title claims 4 bytes with its NUL, but holds "Abcd" and no NUL there;
    // the checksum is right, so only the length check can catch it.
    std::string block =
        std::string("A\0B\0Abcd", 8) + "/x.mp3" + std::string(1, '\0') + std::string(2, '\0');
    // The fixed part in order: flags, track and duration in 4 bytes each, seven text lengths and a
    // reserved field in 2 bytes each, then the checksum of the data block. Lengths include the
    // NUL, so the title's 4 would fit "Abc" but here ends on the d.
    std::string bad = le32(MP3 | SONG_IN_LIBRARY) + le32(0) + le32(0) + le16(2) + le16(2) +
                      le16(4) + le16(0) + le16(0) + le16(7) + le16(0) + le16(0) +
                      le32(db_bytes::checksum(block)) + block;
    std::string good = db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Good"));
    ASSERT_EQ(read_bytes(db_bytes::header(db_bytes::VERSION, 2) + bad + good), 1);
    EXPECT_TRUE(printed("does not end where its length says"));
    // The bad record must leave nothing behind, and the record after it must still be found.
    EXPECT_EQ(restored->get_record_count(), 1u);
    EXPECT_NE(restored_entry("Good"), nullptr);
}

TEST_F(DatabaseReadTest, ShortAndForeignFilesAreReportedAndSurvived) {
    std::string one = db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("One"));
    std::string two = db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Two"));
    std::string good_header = db_bytes::header(db_bytes::VERSION, 2);
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        const char* message;
        bool one_restored;
    } cases[] = {
        {"empty file", "", 0, "read_database: Unknown version 0x0\n", false},
        {"header cut", good_header.substr(0, 5), 0, "read_database: Unknown version 0x0\n", false},
        {"unknown version", db_bytes::header(0x307, 2) + one + two, 0,
         "read_database: Unknown version 0x307\n", false},
        {"fixed part cut", good_header + one + two.substr(0, 10), 1,
         "Failed trying to read record # 1\n", true},
        {"data block cut", good_header + one + two.substr(0, 40), 1,
         "read_database: Failed to read full record (", true},
        {"count far beyond the file", db_bytes::header(db_bytes::VERSION, 0xffffffff) + one, 1,
         "Failed trying to read record # 1\n", true},
        {"only type bits",
         db_bytes::header(db_bytes::VERSION, 1) + db_bytes::record(MP3, 0, 0, song("One")), 1,
         "found version 774 database file with 1 records\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete_queue(restored);
        restored = new_library();
        EXPECT_EQ(read_bytes(c.bytes), c.result);
        EXPECT_TRUE(printed(c.message)) << out;
        EXPECT_EQ(restored_entry("One") != nullptr, c.one_restored);
        EXPECT_EQ(restored_record("Two"), nullptr);
    }
}

TEST_F(DatabaseReadTest, EverySingleByteDamageCostsOnlyTheDamagedRecord) {
    // Three songs; the first artist is 8 letters, so its length field holds 9.
    const char* titles[] = {"One", "Two", "Three"};
    std::string bytes = db_bytes::header(db_bytes::VERSION, 3);
    // Record i occupies starts[i] up to, but not including, starts[i + 1]; the fourth element
    // marks the end of the file.
    size_t starts[4];
    for (int i = 0; i < 3; ++i) {
        starts[i] = bytes.size();
        Texts texts = song(titles[i]);
        if (i == 0) texts[0] = "Artist 1";
        bytes += db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 1000, texts);
    }
    starts[3] = bytes.size();
    std::string path = dir / "db";
    std::string copy = path + ".damaged";
    // Bit flips low and high, 9 turned into 11, and a byte cleared or filled.
    const unsigned char flips[] = {0x01, 0x02, 0x80, 0xff};

    for (size_t offset = 0; offset < bytes.size(); ++offset) {
        for (unsigned char flip : flips) {
            SCOPED_TRACE("offset " + std::to_string(offset) + " ^ " + std::to_string(flip));
            std::string damaged = bytes;
            damaged[offset] = static_cast<char>(damaged[offset] ^ flip);
            // A copy left by the previous round would make the existence check below pass or fail
            // for the wrong reason.
            std::filesystem::remove(copy);
            delete_queue(restored);
            restored = new_library();
            dir.write_file("db", damaged);
            read_path(path);

            int hit = -1;  // the record holding the damaged byte, -1 for the header
            for (int i = 0; i < 3; ++i)
                if (offset >= starts[i] && offset < starts[i + 1]) hit = i;
            // A damaged version can make the reader refuse the whole file, so no song is expected
            // then. Damage in the rest of the header spares all three songs: a count of 3 turned
            // into 1 or 131 must not cost a record.
            bool version_hit = offset < 4;
            for (int i = 0; i < 3; ++i) {
                // Nothing is asserted about the record that was hit, since it may be lost or, with
                // damage in an unchecked word, restored with a wrong value.
                if (i == hit || version_hit) continue;
                SCOPED_TRACE(titles[i]);
                _obj_info* record = restored_record(titles[i]);
                ASSERT_NE(record, nullptr) << out;
                EXPECT_TRUE(record->flags & SONG_IN_LIBRARY);
                EXPECT_EQ(record->duration, 1000u);
            }
            // Damage that loses or may lose records (anything but the
            // unchecked words and the reserved field of a record) keeps a copy.
            size_t within = hit < 0 ? offset : offset - starts[hit];
            // flags, track and duration are 0..11, the reserved field 26..27.
            bool unchecked = hit >= 0 && (within < 12 || within == 26 || within == 27);
            // The test works in both directions: changes in the unchecked fields go unnoticed and
            // must leave no copy, while a change to the header, a length, the checksum or the data
            // block must leave one.
            EXPECT_EQ(std::filesystem::exists(copy), !unchecked) << out;
            if (!unchecked) {
                EXPECT_EQ(read_file(copy), damaged);
                EXPECT_TRUE(printed(path + " is damaged; a copy of it is kept as " + copy)) << out;
            }
        }
    }
}

TEST_F(DatabaseReadTest, UndamagedFileIsReadAsBeforeAndNoCopyIsKept) {
    std::string bytes = db_bytes::header(db_bytes::VERSION, 2) +
                        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("One")) +
                        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Two"));
    ASSERT_EQ(read_bytes(bytes), 1);
    // The whole output is compared, so any extra warning about a good file fails the test.
    EXPECT_EQ(out, "found version 774 database file with 2 records\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "db.damaged"));
    EXPECT_NE(restored_entry("One"), nullptr);
    EXPECT_NE(restored_entry("Two"), nullptr);
}

TEST_F(DatabaseReadTest, RecordsBeyondTooSmallACountAreReadAndTheFileKept) {
    std::string bytes = db_bytes::header(db_bytes::VERSION, 1) +
                        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("One")) +
                        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("Two"));
    ASSERT_EQ(read_bytes(bytes), 1);
    EXPECT_NE(restored_entry("One"), nullptr);
    EXPECT_NE(restored_entry("Two"), nullptr);
    EXPECT_TRUE(printed("bytes follow the 1 records the header announces")) << out;
    // Both songs were restored, yet the wrong count still makes the file a damaged one, so its
    // exact bytes are kept.
    EXPECT_EQ(read_file(dir / "db.damaged"), bytes);
}

TEST_F(DatabaseReadTest, NoDatabaseYetIsQuietAndOneThatCannotBeOpenedIsReported) {
    // A FIFO in the database's place has no writer: opening it must not wait for one.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "directory");
    struct Case {
        const char* name;
        unsigned long level;
        const char* logged;  // beside the failure's two lines
        bool reported;
    };
    // A missing file is the normal first start: silent at level 1, one line at level 2, never a
    // failure message. Something that exists but cannot be read as a file is reported even at
    // level 1. All rows return 0.
    const Case cases[] = {
        {"none", 1, "", false},
        {"none", 2, "No song database at ", false},
        {"directory", 1, "", true},
        {"fifo", 1, "", true},
    };
    for (const Case& c : cases) {
        std::string path = dir / c.name;
        LiravaDebug::debug_flag = c.level;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_path(path), 0) << c.name;
        std::string error = testing::internal::GetCapturedStderr();
        // A failure shows up on both streams, this line on stdout and one with the program's name
        // on stderr. Comparing with `reported` also checks that neither appears for a missing
        // file.
        EXPECT_EQ(printed("Failed to open " + path + ", does it exist?\n"), c.reported)
            << c.name << ": " << out;
        EXPECT_EQ(error.find("Lirava: ") != std::string::npos, c.reported)
            << c.name << ": " << error;
        if (*c.logged) {
            EXPECT_TRUE(printed(c.logged + path + " yet\n")) << out;
        }
    }
}

TEST_F(DatabaseReadTest, AbortStopsTheRead) {
    // The abort is requested before the read begins, so not even the first record of an intact
    // file may be restored, and the result is 0 as for a refused file.
    host.abort_scan();
    std::string bytes = db_bytes::header(db_bytes::VERSION, 1) +
                        db_bytes::record(MP3 | SONG_IN_LIBRARY, 0, 0, song("One"));
    EXPECT_EQ(read_bytes(bytes), 0);
    EXPECT_EQ(restored->get_record_count(), 0u);
}

}  // namespace
