#pragma once
// A subsystem's name in the log, where its lines go, and its own debug level
// when a developer asked for one (LIRAVA_DEBUG, diag/log_levels.h).

#include <atomic>

enum class LogStream { STANDARD_OUTPUT, STANDARD_ERROR };

class LogDomain {
  public:
    // No own level yet: the domain follows the global debug level.
    static constexpr long FOLLOWS_GLOBAL_LEVEL = -1;

    constexpr LogDomain(const char* name, LogStream stream = LogStream::STANDARD_OUTPUT)
        : d_name(name), d_stream(stream) {}
    LogDomain(const LogDomain&) = delete;
    LogDomain& operator=(const LogDomain&) = delete;

    // The name LIRAVA_DEBUG knows the domain by.
    const char* name() const { return d_name; }
    // Where the domain's lines are written.
    LogStream stream() const { return d_stream; }
    // The domain's own level, or FOLLOWS_GLOBAL_LEVEL. Any thread.
    long own_level() const { return d_own_level.load(std::memory_order_relaxed); }
    // Set once at start (or by a test); any thread may read it meanwhile.
    void set_own_level(long level) { d_own_level.store(level, std::memory_order_relaxed); }

  private:
    const char* d_name;
    LogStream d_stream;
    std::atomic<long> d_own_level{FOLLOWS_GLOBAL_LEVEL};
};
