// Opening files for reading never waits: a FIFO, a directory or a device
// where a file was expected is refused at once; a regular file opens
// blocking, with its size.

#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/cascade_file.h"
#include "tests/support/temp_dir.h"

namespace {

// While it lives, watches that nobody stays blocked opening the FIFO at
// `path` for reading: after a few seconds it opens the FIFO for writing
// itself, which lets such an open return, and records that it had to.
class FifoWatchdog {
  public:
    explicit FifoWatchdog(std::string path) : d_path(std::move(path)) {
        d_thread = std::thread([this] { Watch(); });
    }
    ~FifoWatchdog() {
        {
            std::lock_guard<std::mutex> guard(d_mutex);
            d_done = true;
        }
        d_changed.notify_all();
        d_thread.join();
    }
    bool HadToUnblock() {
        std::lock_guard<std::mutex> guard(d_mutex);
        return d_unblocked;
    }

  private:
    void Watch() {
        std::unique_lock<std::mutex> lock(d_mutex);
        while (!d_done) {
            if (d_changed.wait_for(lock, std::chrono::seconds(3)) == std::cv_status::timeout) {
                // Opening for writing succeeds once a reader waits; the
                // reader then reads the end of the data at once.
                int fd = open(d_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    d_unblocked = true;
                    close(fd);
                }
            }
        }
    }

    std::string d_path;
    std::mutex d_mutex;
    std::condition_variable d_changed;
    bool d_done = false;
    bool d_unblocked = false;
    std::thread d_thread;
};

TEST(RegularFile, ARegularFileOpensBlockingWithItsSize) {
    TempDir dir;
    std::string path = dir.write_file("song.mp3", "twelve bytes");
    uint64_t length = 0;
    int fd = open_regular_file(path.c_str(), &length);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char bytes[16] = {};
    EXPECT_EQ(read(fd, bytes, sizeof(bytes)), 12);
    close(fd);

    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str()));
    EXPECT_EQ(stream.GetLength(), 12u);
}

TEST(RegularFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    TempDir dir;
    std::string fifo = dir / "song.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        std::string path;
        int error;
    } cases[] = {
        {fifo, EINVAL},
        {dir.path(), EINVAL},
        {"/dev/null", EINVAL},
        {dir / "missing.mp3", ENOENT},
    };
    FifoWatchdog watchdog(fifo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        uint64_t length = 99;
        errno = 0;
        EXPECT_EQ(open_regular_file(c.path.c_str(), &length), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(length, 99u);
        CascadeFileStream stream;
        EXPECT_FALSE(stream.Open(c.path.c_str()));
        EXPECT_FALSE(stream.IsOpen());
    }
    EXPECT_FALSE(watchdog.HadToUnblock()) << "opening the FIFO waited for a writer";
}

}  // namespace
