#pragma once
// A periodic callback on the framework thread. Set, kill and destroy it only
// on the framework thread (or before the run loop starts).

#include <cstdint>

class RunLoop;

class CascadeTimer {
  public:
    // Ticks on `loop`, which must outlive the timer.
    explicit CascadeTimer(RunLoop& loop) : d_loop(loop) {}
    CascadeTimer(const CascadeTimer&) = delete;
    CascadeTimer& operator=(const CascadeTimer&) = delete;
    virtual ~CascadeTimer() { KillTimer(); }

    // Calls OnTimer every `interval_ms` milliseconds, replacing any earlier setting.
    void SetTimer(unsigned long interval_ms);
    // Stops the calls; harmless when no timer is set.
    void KillTimer();
    bool IsTimerSet() const { return d_timer_id != 0; }

  protected:
    virtual void OnTimer() = 0;

  private:
    RunLoop& d_loop;
    uint64_t d_timer_id = 0;
};
