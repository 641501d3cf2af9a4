#pragma once
// A periodic callback on the framework thread. Set, kill and destroy it only
// on the framework thread (or before the run loop starts).

#include <cstdint>

class CascadeTimer {
  public:
    CascadeTimer() = default;
    CascadeTimer(const CascadeTimer&) = delete;
    CascadeTimer& operator=(const CascadeTimer&) = delete;
    virtual ~CascadeTimer() { KillTimer(); }

    // Calls OnTimer every `interval_ms` milliseconds, replacing any earlier setting.
    // Does nothing without an application object.
    void SetTimer(unsigned long interval_ms);
    // Stops the calls; harmless when no timer is set.
    void KillTimer();
    bool IsTimerSet() const { return d_timer_id != 0; }

  protected:
    virtual void OnTimer() = 0;

  private:
    uint64_t d_timer_id = 0;
};
