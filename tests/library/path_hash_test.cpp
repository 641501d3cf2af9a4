// Song records found again by their path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/hash.h"
#include "library/library_text.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

TEST(SongRecords, SamePathGivesTheSameRecord) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    // Declared after the queue and the pool, so it is destroyed before them, while the queue it
    // refers to still exists.
    FreeRecordsAtEnd records_go(queue);
    _obj_info* first = queue.alloc_song_info("/music/a.mp3");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path.str(), "/music/a.mp3");
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(first->artist, nullptr);
    EXPECT_EQ(first->title, nullptr);
    EXPECT_EQ(first->track, 0u);
    EXPECT_EQ(first->playlist, nullptr);
    EXPECT_EQ(first->duration, 0u);
    EXPECT_EQ(queue.d_num_records, 1);

    // The title serves as a mark. If the second call for this path made a new record or reset the
    // old one, "kept" would be gone.
    first->title = pool_text("kept");
    // A separate buffer with equal text, so the record has to be found by comparing characters and
    // not by the address of the path.
    std::string same_path = "/music/a.mp3";
    EXPECT_EQ(queue.alloc_song_info(same_path.c_str()), first);
    EXPECT_STREQ(first->title, "kept");
    EXPECT_EQ(queue.d_num_records, 1);
    EXPECT_EQ(queue.get_record_count(), 1u);

    EXPECT_NE(queue.alloc_song_info("/music/b.mp3"), first);
    EXPECT_EQ(queue.d_num_records, 2);
    // A null path gives no record at all, unlike a null node title, which is replaced by a text.
    EXPECT_EQ(queue.alloc_song_info(nullptr), nullptr);
}

// Three records whose paths share a bucket; the one at `deleted` goes.
class SongRecordChain : public testing::TestWithParam<int> {};

// The parameter is the index of the record to delete: 0 is the head of the chain, 1 the middle and
// 2 the tail. Each position needs different relinking, and the two others must stay reachable in
// each case.
TEST_P(SongRecordChain, DeletingOneRecordKeepsTheOthersFound) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    // 0x1000 is the number of buckets, 4096. The three paths have to agree in their bucket, or
    // each would sit alone in a chain and the relinking would go untested.
    std::vector<std::string> paths = colliding_texts("/music/song%d.mp3", 0x1000, 3);
    _obj_info* records[3];

    for (int i = 0; i < 3; i++) records[i] = queue.alloc_song_info(paths[i].c_str());

    int deleted = GetParam();
    queue.delete_song_info(records[deleted]);
    EXPECT_EQ(queue.get_record_count(), 2u);
    EXPECT_EQ(queue.d_num_records, 2);
    for (int i = 0; i < 3; i++) {
        if (i == deleted) continue;
        EXPECT_EQ(queue.d_hash.get_hash(paths[i].c_str()), records[i]) << paths[i];
    }
    EXPECT_EQ(queue.d_hash.get_hash(paths[deleted].c_str()), nullptr);

    std::vector<_obj_info*> walked;
    queue.enumerate_records(
        [](_obj_info* info, void* user) {
            static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
        },
        &walked);
    // With index 1 deleted the walk must give records 0 and 2, in that order.
    std::vector<_obj_info*> expected;
    for (int i = 0; i < 3; i++) {
        if (i != deleted) expected.push_back(records[i]);  // chain order is the order of adding
    }
    EXPECT_EQ(walked, expected);
}

INSTANTIATE_TEST_SUITE_P(HeadMiddleTail, SongRecordChain, testing::Values(0, 1, 2));

TEST(SongRecords, WalkGoesBucketByBucket) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    // "b" hashes to 98 and "a" to 97: added in the other order, walked by bucket.
    _obj_info* b = queue.alloc_song_info("b");
    _obj_info* a = queue.alloc_song_info("a");
    std::vector<_obj_info*> walked;
    queue.enumerate_records(
        [](_obj_info* info, void* user) {
            static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
        },
        &walked);
    // Both hashes are below 4096, so they are the bucket numbers themselves: 97 is walked before
    // 98 although "b" was added first.
    EXPECT_EQ(walked, (std::vector<_obj_info*>{a, b}));
}

// Deleting through the wrong queue must change neither side: the owner still finds its record, and
// the count of the other queue stays at 0 and does not drop to -1.
TEST(SongRecords, ARecordOfAnotherQueueIsNotFreed) {
    ScopedTextPool pool;
    LiravaQueue root("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd root_records_go(root);
    LiravaQueue once("Command Line", QUEUE_ONCE);
    _obj_info* info = root.alloc_song_info("/music/a.mp3");
    testing::internal::CaptureStdout();
    once.delete_song_info(info);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(root.d_hash.get_hash("/music/a.mp3"), info);
    EXPECT_EQ(root.d_num_records, 1);
    EXPECT_EQ(once.d_num_records, 0);
}

TEST(SongRecords, NullRecordIsNotEntered) {
    ScopedTextPool pool;
    LiravaHash hash;
    testing::internal::CaptureStdout();
    // 0 reports that nothing was entered; a successful set_hash returns 1.
    EXPECT_EQ(hash.set_hash("/music/a.mp3", nullptr), 0);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "set_hash: Trying to add a NULL node. Key = /music/a.mp3\n");
    EXPECT_EQ(hash.get_count(), 0u);
}

TEST(SongRecords, IsQueuedReportsTheRecordInATree) {
    ScopedTextPool pool;
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    _obj_info* info = queue.alloc_song_info("/music/a.mp3");
    info->flags = 0x12;
    // 99 differs from the results expected below, so a call that leaves the variable unwritten is
    // noticed.
    unsigned long flags = 99;
    // The flags are handed out even when the answer is 0: the record is known, but no bit in it
    // says that it is in a tree.
    EXPECT_EQ(queue.is_queued(info, &flags), 0);
    EXPECT_EQ(flags, 0x12u);

    info->flags |= SONG_IN_PLAYLIST;
    EXPECT_EQ(queue.is_queued(info, &flags), 1);
    EXPECT_EQ(flags, 0x12u | SONG_IN_PLAYLIST);

    // Looked up by path: a record of another queue with the same path counts.
    LiravaQueue once("Command Line", QUEUE_ONCE);
    FreeRecordsAtEnd once_records_go(once);
    _obj_info* other = once.alloc_song_info("/music/a.mp3");
    // The new record has no flags of its own. The answer 1 comes from the record that this queue
    // holds under the same path.
    EXPECT_EQ(queue.is_queued(other, &flags), 1);
    _obj_info* unknown = once.alloc_song_info("/music/unknown.mp3");
    // For a path this queue does not know, the flags are overwritten with 0, so the value of the
    // call before does not linger.
    EXPECT_EQ(queue.is_queued(unknown, &flags), 0);
    EXPECT_EQ(flags, 0u);
}

}  // namespace
