// The file stamps kept beside the song database: what is set, erased and
// replaced reads back the same, and a file that is not a whole stamps file
// is refused rather than half believed.

#include "scan/file_stamps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "library/library_text.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FileStamps, WhatIsKeptReadsBackAndOnlyChangesAreSaved) {
    TempDir dir;
    const std::string path = dir / "db.stamps";
    FileStamps stamps;
    stamps.assign({{file_stamp_key("/m/b.mp3"), {20, 2}},
                   {file_stamp_key("/m/a.mp3"), {10, 1}},
                   {file_stamp_key("/m/b.mp3"), {21, 3}}});  // the later one stays
    stamps.set(file_stamp_key("/m/c.mp3"), {30, 3});
    stamps.erase(file_stamp_key("/m/a.mp3"));
    EXPECT_TRUE(stamps.changed());
    ASSERT_TRUE(stamps.save(path));
    EXPECT_FALSE(stamps.changed());

    FileStamps loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.find(file_stamp_key("/m/a.mp3")), nullptr);
    ASSERT_NE(loaded.find(file_stamp_key("/m/b.mp3")), nullptr);
    EXPECT_EQ(*loaded.find(file_stamp_key("/m/b.mp3")), (FileStamp{21, 3}));
    ASSERT_NE(loaded.find(file_stamp_key("/m/c.mp3")), nullptr);
    EXPECT_EQ(*loaded.find(file_stamp_key("/m/c.mp3")), (FileStamp{30, 3}));

    // The same stamps again change nothing; another one does.
    loaded.set(file_stamp_key("/m/c.mp3"), {30, 3});
    loaded.assign({{file_stamp_key("/m/c.mp3"), {30, 3}}, {file_stamp_key("/m/b.mp3"), {21, 3}}});
    EXPECT_FALSE(loaded.changed());
    loaded.set(file_stamp_key("/m/c.mp3"), {30, 4});
    EXPECT_TRUE(loaded.changed());
}

TEST(FileStamps, AFileThatIsNotWholeIsRefused) {
    TempDir dir;
    const std::string path = dir / "db.stamps";
    FileStamps good;
    good.assign({{1, {10, 1}}, {2, {20, 2}}});
    ASSERT_TRUE(good.save(path));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), 16u + 2 * 24u);

    std::string swapped = bytes;  // the two entries' places exchanged
    swapped.replace(16, 24, bytes.substr(40, 24)).replace(40, 24, bytes.substr(16, 24));
    std::string counted = bytes;
    counted[8] = 3;  // claims a third entry
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"cut inside the header", bytes.substr(0, 10)},
        {"cut inside an entry", bytes.substr(0, bytes.size() - 1)},
        {"another marker", "LVSTAMP2" + bytes.substr(8)},
        {"a count beyond the entries", counted},
        {"keys out of order", swapped},
        {"a trailing byte", bytes + "x"},
    };
    for (const auto& damaged : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged.content;
        FileStamps stamps;
        stamps.set(7, {70, 7});  // what was there before is gone too
        EXPECT_FALSE(stamps.load(path)) << damaged.what;
        EXPECT_EQ(stamps.find(1), nullptr) << damaged.what;
        EXPECT_EQ(stamps.find(7), nullptr) << damaged.what;
    }
    FileStamps missing;
    EXPECT_FALSE(missing.load(dir / "none.stamps"));
    // A FIFO put there is refused at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo((dir / "fifo.stamps").c_str(), 0600), 0);
    EXPECT_FALSE(missing.load(dir / "fifo.stamps"));
}

TEST(FileStamps, ARecordsPathKeysAsItsWholeText) {
    ScopedTextPool pool;
    for (const char* text : {"/music/A/B/1.mp3", "no-folder.mp3", "http://radio.example:8000/"}) {
        SongPath path;
        path = text;
        EXPECT_EQ(file_stamp_key(path), file_stamp_key(std::string_view(text))) << text;
    }
}

}  // namespace
