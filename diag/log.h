#pragma once
// The one way the program logs. A line has a domain (diag/log_domains.h) and
// a level: it is printed when its domain's level (the global debug level,
// LiravaDebug::debug_flag, unless LIRAVA_DEBUG gave the domain its own) is
// the line's level or more. LOG_ALWAYS lines print at every level. The
// level is tested before anything is formatted; the text goes out as it is,
// without a prefix.

#include "diag/debug.h"
#include "diag/log_domains.h"

// The level of the lines printed whatever the debug level.
constexpr unsigned long LOG_ALWAYS = 0;

// True when a line of `level` in `domain` is printed. Any thread.
inline bool log_enabled(const LogDomain& domain, unsigned long level) {
    long own = domain.own_level();
    unsigned long limit = own >= 0 ? static_cast<unsigned long>(own) : LiravaDebug::debug_flag;
    return level <= limit;
}

// Formats like printf and writes the result to the domain's stream with one
// write, then flushes it (standard output first, when the line goes to
// standard error, so the two keep their order). Threads never interleave
// within one call. Prints unconditionally: callers use LIRAVA_LOG.
void log_write(const LogDomain& domain, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes "`prefix`: <the text of errno>" to standard error as perror does,
// in one write after flushing standard output. Prints unconditionally:
// callers use LIRAVA_LOG_SYSTEM_ERROR.
void log_system_error(const char* prefix);

// Logs a printf-formatted line in `domain` at `level`.
#define LIRAVA_LOG(domain, level, ...)                                \
    do {                                                              \
        if (log_enabled(domain, static_cast<unsigned long>(level))) { \
            log_write(domain, __VA_ARGS__);                           \
        }                                                             \
    } while (0)

// Logs the system error (errno) with `prefix`, as perror, in `domain` at `level`.
#define LIRAVA_LOG_SYSTEM_ERROR(domain, level, prefix)                                        \
    do {                                                                                      \
        if (log_enabled(domain, static_cast<unsigned long>(level))) log_system_error(prefix); \
    } while (0)
