#pragma once
// The debug level and memory reports. Lines are logged through LIRAVA_LOG
// (diag/log.h).

class LiravaDebug {
  public:
    // Records `mask` in debug_mask.
    explicit LiravaDebug(unsigned long mask);

    // The debug level, 0 to 10: 1 at start, then the DebugLevel setting, then -d.
    // Written on the framework thread before other threads start.
    static unsigned long debug_flag;
    static unsigned long debug_mask;
};

// Prints `label`, then the VmRSS and VmData lines of `status_path` on one
// line. Prints nothing at all when the file cannot be opened.
void mem_check(const char* label, const char* status_path = "/proc/self/status");
