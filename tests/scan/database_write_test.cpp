// Writing the song database: the format, playlists, clipping, and the write
// that never damages the file it replaces.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/scan/db_bytes.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the song database by writing real files into a temporary directory, then looking at the
// bytes, the directory's names and the file mode left behind. Most tests fill the library under
// host.d_root_q with add_song, let write_library or write_database put it in dir/db, and take the
// result apart with db_bytes::parse. A test that needs an old file puts it at that same path
// first, so the write meets it there. The layout test goes below this and hands a single record
// straight to write_song_data.
class DatabaseWriteTest : public ScanFixture {
  protected:
    // Writes the library to dir/db and returns the file's bytes.
    std::string write_library() {
        std::string path = dir / "db";
        scan.write_database(path.data(), host.d_root_q);
        return read_file(path);
    }

    // The names in the directory.
    std::vector<std::string> directory_names() {
        // The listing order is unspecified, so comparing this vector as a whole is only stable
        // while one name is expected. Dot files are listed too, so a hidden leftover would also
        // show up.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir dir;
};

TEST_F(DatabaseWriteTest, TwoSongsOneInAPlaylistMakeThreeRecords) {
    _obj_info* one = add_song(host.d_root_q, "/music/A/B/01-One.mp3", "A", "B", "One", 1, 1000);
    add_song(host.d_root_q, "/music/A/B/02-Two.mp3", "A", "B", "Two", 2, 2000);
    ASSERT_EQ(host.d_root_q->add_child_node(one, "party"), 1);

    db_bytes::File file = db_bytes::parse(write_library());
    ASSERT_TRUE(file.well_formed);
    EXPECT_EQ(file.version, db_bytes::VERSION);
    // The count is what the header claims, while records holds what the bytes contained. parse
    // does not compare the two, so both are checked.
    ASSERT_EQ(file.count, 3u);
    ASSERT_EQ(file.records.size(), 3u);
    const db_bytes::Record& last = file.records[2];
    EXPECT_EQ(last.texts[5], "/music/A/B/01-One.mp3");
    EXPECT_EQ(last.texts[6], "party");
    EXPECT_EQ(last.flags & (SONG_IN_LIBRARY | SONG_IN_PLAYLIST),
              SONG_IN_LIBRARY | SONG_IN_PLAYLIST);
    for (const db_bytes::Record& record : file.records) {
        // Recomputed over the whole block, including the texts' terminators and the two closing
        // zero bytes.
        EXPECT_EQ(record.checksum, db_bytes::checksum(record.block));
        EXPECT_EQ(record.flags & SONG_TYPE_MASK, 3504u);
    }
    // The writer leaves the playlist's name in the record.
    EXPECT_STREQ(one->playlist, "party");
}

TEST_F(DatabaseWriteTest, RecordLayoutAndChecksum) {
    struct Case {
        const char* title;
        uint32_t checksum;
    } cases[] = {
        {"Hello", 'H' + 'e' + 'l' + 'l' + 'o'},
        {"caf\xE9", 'c' + 'a' + 'f' - 23},  // 0xE9 counts as -23
    };
    for (const Case& c : cases) {
        std::string path = dir / "record";
        FILE* out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        _db_writer writer{out, 0, {}};
        _obj_info info{};
        info.title = pooled(c.title);
        info.year = pooled("");  // stored as absent, like the reader's empty text
        info.flags = 0x1234;
        info.track = 0x00020007;
        info.duration = 215000;
        LiravaScan::write_song_data(&info, &writer);
        LiravaScan::write_song_data(nullptr, &writer);  // writes nothing
        fclose(out);
        EXPECT_EQ(writer.count, 1u);

        std::string bytes = read_file(path);
        std::string title = c.title;
        std::string block = title + std::string(3, '\0');
        ASSERT_EQ(bytes.size(), 32 + block.size()) << c.title;
        EXPECT_EQ(bytes.substr(0, 12), le32(0x1234) + le32(0x00020007) + le32(215000));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(db_bytes::read_le16(bytes, 12 + 2 * i), i == 2 ? title.size() + 1 : 0u);
        EXPECT_EQ(db_bytes::read_le16(bytes, 26), 0u);
        EXPECT_EQ(db_bytes::read_le32(bytes, 28), c.checksum) << c.title;
        EXPECT_EQ(bytes.substr(32), block);
    }
}

TEST_F(DatabaseWriteTest, TextTooLongForItsLengthIsClipped) {
    // More than a 16-bit length can hold. The stored 65535 includes the terminator, which leaves
    // 65534 characters of text.
    std::string long_title(70000, 'x');
    add_song(host.d_root_q, "/music/A/B/01-Long.mp3", "A", "B", long_title.c_str());
    testing::internal::CaptureStdout();
    db_bytes::File file = db_bytes::parse(write_library());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(file.well_formed);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].lengths[2], 65535);
    EXPECT_EQ(file.records[0].texts[2], std::string(DB_MAX_TEXT_BYTES, 'x'));
    // The path comes after the title in the block, so it reads back correctly only if the clipped
    // length matches the bytes really written.
    EXPECT_EQ(file.records[0].texts[5], "/music/A/B/01-Long.mp3");
}

TEST_F(DatabaseWriteTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    add_song(host.d_root_q, "/music/A/B/01-One.mp3", "A", "B", "One");
    std::string path = dir / "db";
    std::string old_bytes = "the old database";
    dir.write_file("db", old_bytes);

    // A full disk: the file-size limit makes the writes fail part-way. (Standard
    // output is not captured meanwhile: a capture file would be cut short too.)
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. Twenty bytes
    // hold the 8-byte header but not the 32-byte fixed part of the first record.
    tiny.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    scan.write_database(path.data(), host.d_root_q);
    // The limit goes back up before the signal gets its default action, which would end the
    // process on an oversized write.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(read_file(path), old_bytes);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"db"});

    // A directory that cannot be written to (root may write anywhere).
    chmod(dir.path().c_str(), 0500);
    // Mode 0500 still allows listing and reading, so the old bytes can be checked while the
    // directory is locked.
    if (access(dir.path().c_str(), W_OK) != 0) {
        testing::internal::CaptureStdout();
        scan.write_database(path.data(), host.d_root_q);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Failed to open " + path + ", make sure you have write permission.\n"),
                  std::string::npos);
        EXPECT_EQ(read_file(path), old_bytes);
        EXPECT_EQ(directory_names(), std::vector<std::string>{"db"});
    }
    chmod(dir.path().c_str(), 0700);

    // Once the writes succeed, the new file replaces the old one whole.
    db_bytes::File file = db_bytes::parse(write_library());
    EXPECT_TRUE(file.well_formed);
    EXPECT_EQ(file.records.size(), 1u);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"db"});
}

TEST_F(DatabaseWriteTest, NewFileKeepsTheOldModeOnlyWhenItsOwnerCanUseIt) {
    add_song(host.d_root_q, "/music/A/B/01-One.mp3", "A", "B", "One");
    std::string path = dir / "db";
    // The old mode survives only if the owner has both read and write permission: 0444 lacks write
    // and 0200 lacks read, so both become 0600.
    struct Case {
        mode_t old_mode, new_mode;
    } cases[] = {{0644, 0644}, {0640, 0640}, {0000, 0600}, {0444, 0600}, {0200, 0600}};
    for (const Case& c : cases) {
        // The trace shows the mode in decimal, so 0644 appears as 420.
        SCOPED_TRACE(std::to_string(c.old_mode));
        dir.write_file("db", "old");
        // Set explicitly, since the mode of a newly created file depends on the umask.
        ASSERT_EQ(chmod(path.c_str(), c.old_mode), 0);
        testing::internal::CaptureStdout();
        scan.write_database(path.data(), host.d_root_q);
        testing::internal::GetCapturedStdout();
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask drops the file-type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, c.new_mode);
    }
}

// A file that already holds what would be written is left as it is (the same
// file, not a copy renamed over it); anything that differs anywhere in it, the
// header's count included, has it written again.
TEST_F(DatabaseWriteTest, AFileHoldingEveryByteIsNotWrittenAgain) {
    _obj_info* one = add_song(host.d_root_q, "/music/A/B/01-One.mp3", "A", "B", "One", 1, 1000);
    add_song(host.d_root_q, "/music/A/B/02-Two.mp3", "A", "B", "Two", 2, 2000);
    // A record larger than the writer's buffer and the pieces the old file is
    // compared in.
    _obj_info* large = add_song(host.d_root_q, "/music/A/B/03-Large.mp3", "A", "B", "Large");
    const std::string long_text(60000, 'x');
    large->genre = pooled((long_text + "g").c_str());
    large->year = pooled((long_text + "y").c_str());
    large->artist = pooled((long_text + "a").c_str());
    large->album = pooled((long_text + "b").c_str());
    large->title = pooled((long_text + "t").c_str());
    // The playlist copy makes the header's final count differ from the first.
    ASSERT_EQ(host.d_root_q->add_child_node(one, "party"), 1);
    std::string path = dir / "db";
    auto inode = [&] {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // The first write notes in a record the playlist it was written under,
    // which the records written after it show.
    write_library();
    const std::string written = write_library();
    const ino_t first = inode();
    EXPECT_EQ(write_library(), written);
    EXPECT_EQ(inode(), first) << "an unchanged database is not replaced";

    // A play counted changes one record: written again, and so is a change
    // in the large record.
    one->track += TRACK_PLAY_COUNT_ONE;
    const std::string counted_once = write_library();
    EXPECT_NE(counted_once, written);
    EXPECT_NE(inode(), first);
    large->year = pooled((long_text + "z").c_str());
    const std::string counted = write_library();
    EXPECT_NE(counted, counted_once);

    // A file that differs in one byte (its count, or one inside the large
    // record), or holds more or fewer bytes, is written again whole.
    std::string wrong_count = counted;
    wrong_count[4] = static_cast<char>(wrong_count[4] + 1);
    std::string one_byte = counted;
    one_byte[counted.size() / 2] = static_cast<char>(one_byte[counted.size() / 2] ^ 1);
    for (const std::string& old : {wrong_count, one_byte, counted + "x",
                                   counted.substr(0, counted.size() - 1), std::string()}) {
        dir.write_file("db", old);
        EXPECT_EQ(write_library(), counted);
    }
}

}  // namespace
