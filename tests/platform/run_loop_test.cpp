/*
 * Checks that work posted to a run loop from another thread runs in order, that timers tick on an
 * app's loop, and that a thread object can be started twice. In the app test OnAppInit arms the
 * timer, the third tick stops it and calls Terminate, and Run then returns the code given there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/app/cascade_app.h"
#include "platform/core/cascade_thread.h"
#include "platform/core/cascade_timer.h"

namespace {

TEST(RunLoopTest, RunsPostedWorkInOrderUntilQuit) {
    RunLoop loop;
    std::vector<int> seen;
    // Quit is itself posted, after the hundred items, so it cannot overtake them.
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) loop.Post([&seen, i] { seen.push_back(i); });
        loop.Post([&] { loop.Quit(); });
    });
    loop.Run();
    poster.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

class CountingTimer : public CascadeTimer {
  public:
    explicit CountingTimer(CascadeApp& app) : CascadeTimer(app.GetRunLoop()), d_app(app) {}
    int ticks = 0;

  protected:
    void OnTimer() override {
        // The timer is stopped on the third tick, so the count stays at the 3 the test expects.
        if (++ticks == 3) {
            KillTimer();
            d_app.Terminate(5);
        }
    }

  private:
    CascadeApp& d_app;
};

class TimerApp : public CascadeApp {
  public:
    // The base is built before the members, so the timer's constructor can already ask it for the
    // run loop.
    TimerApp() : CascadeApp("timer-test"), timer(*this) {}
    CountingTimer timer;
    int exits = 0;

  protected:
    bool OnAppInit() override {
        timer.SetTimer(5);
        return true;
    }
    void OnAppExit() override { ++exits; }
};

TEST(CascadeAppTest, TimersTickOnTheLoopAndTerminateEndsRun) {
    setenv("CASCADE_ECP_PORT", "0", 1);
    TimerApp app;
    char name[] = "/usr/bin/timer-test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app.Run(1, argv), 5);
    EXPECT_EQ(app.timer.ticks, 3);
    EXPECT_EQ(app.exits, 1);
    EXPECT_STREQ(app.GetAppName(), "timer-test");
}

class WorkerThread : public CascadeThread {
  public:
    std::atomic<int> runs{0};

  protected:
    void ThreadProc() override { ++runs; }
};

TEST(CascadeThreadTest, CanBeStartedAgainAfterItFinished) {
    WorkerThread worker;
    // The second start comes only after the first run has been waited for.
    ASSERT_TRUE(worker.Start(false));
    worker.WaitUntilFinished();
    ASSERT_TRUE(worker.Start(false));
    worker.WaitUntilFinished();
    EXPECT_EQ(worker.runs.load(), 2);
    EXPECT_FALSE(worker.IsRunning());
}

}  // namespace
