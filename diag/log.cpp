/*
 * Builds a log line, or the text of errno, completely in memory and then passes it to stdio in a
 * single fwrite, which both public functions reach through write_whole.
 */
#include "diag/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

FILE* stream_file(LogStream stream) {
    return stream == LogStream::STANDARD_ERROR ? stderr : stdout;
}

// Writes `text` with one call, so that a line printed by another thread
// meanwhile lands before or after it, never inside.
void write_whole(FILE* file, const char* text, size_t length) {
    if (file == stderr) fflush(stdout);
    fwrite(text, 1, length, file);
    fflush(file);
}

}  // namespace

void log_write(const LogDomain& domain, const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass over a long line needs its own copy.
    va_copy(again, args);
    int length = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    FILE* file = stream_file(domain.stream());
    // The returned length leaves out the terminator: 511 characters still fit in small, 512 take
    // the second pass.
    if (static_cast<size_t>(length) < sizeof(small)) {
        va_end(again);
        write_whole(file, small, static_cast<size_t>(length));
        return;
    }
    std::string large(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    write_whole(file, large.data(), static_cast<size_t>(length));
}

void log_system_error(const char* prefix) {
    // Saved first because building and writing the line may change errno; the caller gets this
    // value back.
    int error = errno;
    std::string line = prefix && *prefix ? std::string(prefix) + ": " : std::string();
    line += strerror(error);
    line += '\n';
    write_whole(stderr, line.data(), line.size());
    errno = error;
}
