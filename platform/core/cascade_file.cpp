/*
 * Reads a file through two cached windows, one kept for its last 16 KiB and one that moves, so
 * that hopping between head and tail costs few system calls. Read copies out of the window that
 * covers d_position, has window_at fill one when neither does, and goes to read_direct for large
 * requests. The reads use pread with d_position, so the descriptor's own offset plays no part.
 */
#include "platform/core/cascade_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/regular_file.h"

namespace {
// Enough for the tags at the head of most files and all those at the tail.
constexpr size_t FILE_STREAM_BUFFER = 16 * 1024;
}  // namespace

bool CascadeFile::Exists() const {
    struct stat st;
    return !d_name.IsEmpty() && stat(d_name.c_str(), &st) == 0;
}

bool CascadeFile::Delete() {
    return !d_name.IsEmpty() && unlink(d_name.c_str()) == 0;
}

bool CascadeFileStream::Open(const CascadeFile& file) {
    return Open(file.GetName().c_str());
}

bool CascadeFileStream::Open(const char* path) {
    // Closing first means a failed open leaves the stream closed, with no length, position or
    // window contents from the previous file.
    Close();
    if (!path) return false;
    uint64_t length = 0;
    d_fd = open_regular_file(path, &length);
    if (d_fd < 0) return false;
    d_length = length;
    return true;
}

void CascadeFileStream::Close() {
    if (d_fd >= 0) close(d_fd);
    d_fd = -1;
    d_length = 0;
    d_position = 0;
    // Zero counts stop old bytes from being served for the next file, while the buffers stay
    // allocated for reuse.
    d_tail.count = 0;
    d_rest.count = 0;
}

CascadeFileStream::Window* CascadeFileStream::window_at(uint64_t position) {
    if (d_tail.holds(position)) return &d_tail;
    if (d_rest.holds(position)) return &d_rest;
    // Near the end the tail window ends at the end: the tags found there
    // (ID3v1, APE, Lyrics3) are read backwards from it, all with this one
    // read, and it stays while the reader visits the head.
    Window* window = &d_rest;
    uint64_t start = position;
    // For a file of 100000 bytes the tail window starts at 83616, so position 90000 loads it,
    // while position 5000 loads the other window from 5000 on. A file shorter than 16384 bytes is
    // loaded from 0.
    if (d_length >= FILE_STREAM_BUFFER && position > d_length - FILE_STREAM_BUFFER) {
        window = &d_tail;
        start = d_length - FILE_STREAM_BUFFER;
    } else if (d_length < FILE_STREAM_BUFFER) {
        start = 0;
    }
    if (!window->bytes) window->bytes.reset(new (std::nothrow) unsigned char[FILE_STREAM_BUFFER]);
    if (!window->bytes) return nullptr;
    window->start = start;
    // Cleared before the read, so a failure does not leave old bytes labelled with the new start.
    window->count = 0;
    for (;;) {
        ssize_t got =
            pread(d_fd, window->bytes.get(), FILE_STREAM_BUFFER, static_cast<off_t>(start));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return nullptr;
        window->count = static_cast<size_t>(got);
        // The read may stop short of the position, for instance when the file has shrunk since it
        // was opened.
        return window->holds(position) ? window : nullptr;
    }
}

size_t CascadeFileStream::read_direct(unsigned char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(d_fd, buffer + done, size - done, static_cast<off_t>(d_position));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        d_position += static_cast<uint64_t>(got);
    }
    return done;
}

size_t CascadeFileStream::Read(void* buffer, size_t size) {
    if (d_fd < 0 || !buffer) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // A read larger than a window gains nothing from one.
        if (size - done >= FILE_STREAM_BUFFER && !d_tail.holds(d_position) &&
            !d_rest.holds(d_position))
            return done + read_direct(out + done, size - done);
        Window* window = window_at(d_position);
        if (!window) break;
        size_t offset = static_cast<size_t>(d_position - window->start);
        size_t chunk = window->count - offset;
        if (chunk > size - done) chunk = size - done;
        memcpy(out + done, window->bytes.get() + offset, chunk);
        done += chunk;
        d_position += chunk;
    }
    return done;
}

bool CascadeFileStream::Seek(uint64_t position) {
    // A position equal to the length is accepted; one beyond it leaves the old position in place.
    if (d_fd < 0 || position > d_length) return false;
    d_position = position;
    return true;
}

uint64_t CascadeFileStream::GetPosition() const {
    return d_fd >= 0 ? d_position : 0;
}
