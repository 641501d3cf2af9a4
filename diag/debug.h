#pragma once
// Debug output by level, and memory reports. A line logged at level N is
// printed when the debug level is N or more; LIRAVA_LOG tests the level before
// it formats anything.

class LiravaDebug {
  public:
    // Records `mask` in debug_mask.
    explicit LiravaDebug(unsigned long mask);

    // The debug level, 0 to 10: 1 at start, then the DebugLevel setting, then -d.
    // Written on the framework thread before other threads start.
    static unsigned long debug_flag;
    static unsigned long debug_mask;
};

// Prints like printf, then flushes standard output. Prints unconditionally:
// callers test the level first (or use LIRAVA_LOG).
void dbg_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// perror(prefix) after flushing standard output, so that the system error
// follows the message printed before it.
void report_system_error(const char* prefix);

// Prints `label`, then the VmRSS and VmData lines of `status_path` on one
// line. Prints nothing at all when the file cannot be opened.
void mem_check(const char* label, const char* status_path = "/proc/self/status");

// Logs a line at debug level `level`.
#define LIRAVA_LOG(level, ...)                                                                     \
    do {                                                                                           \
        if (LiravaDebug::debug_flag >= static_cast<unsigned long>(level)) dbg_printf(__VA_ARGS__); \
    } while (0)
