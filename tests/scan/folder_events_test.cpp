// The folder events the watcher files: batches of paths from inotify, the
// cap on watches, links that lead back up, and the fallback that compares
// folder times.

#include "scan/folder_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scan/folder_poll.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete before the next
// step runs.
void write(const fs::path& path) {
    std::ofstream(path) << "x";
}

// All changes are made before the first read, so one next_batch call must gather them and sort
// them into four sets: files written, files gone, folders added and folders gone. The second half
// checks that watches follow the folders that moved.
TEST(FolderEvents, ABurstOfChangesComesAsOneBatchOfPaths) {
    TempDir dir;
    fs::create_directories(dir / "music/old");
    write(dir / "music/gone.mp3");
    write(dir / "music/moved.mp3");
    // This folder lies beside the watched tree. Moving Album in therefore shows only an arrival,
    // and moving old out only a departure.
    fs::create_directories(dir / "outside/Album");
    FolderEvents events(0);
    ASSERT_TRUE(events.usable());
    ASSERT_TRUE(events.watch_tree(dir / "music", 64));
    // The two are music and music/old; outside is not below the watched root.
    EXPECT_EQ(events.watch_count(), 2u);

    write(dir / "music/new.mp3");
    fs::remove(dir / "music/gone.mp3");
    // A rename inside the tree counts as two changes: moved.mp3 is gone and renamed.mp3 is
    // written.
    fs::rename(dir / "music/moved.mp3", dir / "music/renamed.mp3");
    fs::rename(dir / "outside/Album", dir / "music/Album");
    fs::rename(dir / "music/old", dir / "outside/old");
    // The hidden file must turn up in none of the sets below.
    write(dir / "music/.hidden");

    FolderChanges changes;
    ASSERT_EQ(events.next_batch(&changes, 5000), 1);
    const std::string music = dir / "music/";
    EXPECT_EQ(changes.files_written,
              (std::set<std::string>{music + "new.mp3", music + "renamed.mp3"}));
    EXPECT_EQ(changes.files_gone, (std::set<std::string>{music + "gone.mp3", music + "moved.mp3"}));
    EXPECT_EQ(changes.dirs_added, std::set<std::string>{music + "Album"});
    EXPECT_EQ(changes.dirs_gone, std::set<std::string>{music + "old"});
    EXPECT_FALSE(changes.lost);

    // The folder moved away is forgotten; the one moved in is watched.
    events.forget_tree(music + "old");
    ASSERT_TRUE(events.watch_tree(music + "Album", 64));
    // An inotify watch stays with the folder itself, not its path, so without forget_tree this
    // write would still be reported.
    write(dir / "outside/old/late.mp3");
    write(dir / "music/Album/track.mp3");
    // The same object is passed again, and only the new path may be in it: results of the first
    // batch must not carry over.
    ASSERT_EQ(events.next_batch(&changes, 5000), 1);
    EXPECT_EQ(changes.files_written, std::set<std::string>{music + "Album/track.mp3"});
    EXPECT_EQ(events.next_batch(&changes, 100), 0) << "nothing more came";
}

// The tree has three real folders: music, a and b. A cap of 2 makes watch_tree return false but
// leaves the two watches it made; a cap of 0 sets no limit. Both links lead to music, which is
// already watched, so the count stays 3.
TEST(FolderEvents, TheCapStopsTheWatchesAndALinkBackUpIsWatchedOnce) {
    TempDir dir;
    fs::create_directories(dir / "music/a/b");
    fs::create_directory_symlink(dir / "music", dir / "music/a/up");
    fs::create_directory_symlink(dir / "music", dir / "music/a/b/up");
    FolderEvents capped(2);
    EXPECT_FALSE(capped.watch_tree(dir / "music", 64));
    EXPECT_EQ(capped.watch_count(), 2u);

    FolderEvents events(0);
    EXPECT_TRUE(events.watch_tree(dir / "music", 64));
    EXPECT_EQ(events.watch_count(), 3u);
}

TEST(FolderEvents, WakeEndsTheWaitAndEveryLaterOne) {
    TempDir dir;
    FolderEvents events(0);
    ASSERT_TRUE(events.watch_tree(dir.path(), 64));
    // The short sleep gives the main thread time to enter its wait, so that wake has a wait to
    // end.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        events.wake();
    });
    FolderChanges changes;
    EXPECT_EQ(events.next_batch(&changes, -1), -1);
    waker.join();
    // The wake is not used up by the call it ended: a later pause and a later next_batch report it
    // as well.
    EXPECT_FALSE(events.pause(1000));
    EXPECT_EQ(events.next_batch(&changes, 1000), -1);
}

TEST(FolderPoll, FoldersWhoseNamesChangedOrThatWentAreFound) {
    TempDir dir;
    fs::create_directories(dir / "music/a/b");
    fs::create_directories(dir / "music/c");
    fs::create_directory_symlink(dir / "music", dir / "music/a/up");
    FolderPoll poll;
    poll.remember_tree(dir / "music", 64);
    EXPECT_EQ(poll.size(), 4u) << "the link back up is not followed";
    EXPECT_EQ(poll.changed_dirs(), std::vector<std::string>{});

    // Times are compared exactly; a second makes the change visible on any
    // file system.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    write(dir / "music/a/new.mp3");
    fs::remove_all(dir / "music/c");
    std::vector<std::string> changed = poll.changed_dirs();
    // The order in which changed folders are returned is not part of what is tested.
    std::sort(changed.begin(), changed.end());
    const std::string music = dir / "music";
    // Removing c changes the names in music, so both are listed; a gained a file. a/b is untouched
    // and stays out.
    EXPECT_EQ(changed, (std::vector<std::string>{music, music + "/a", music + "/c"}));
    EXPECT_FALSE(poll.knows(music + "/c")) << "a folder that went is forgotten";
    EXPECT_EQ(poll.changed_dirs(), std::vector<std::string>{}) << "seen afresh";
}

}  // namespace
