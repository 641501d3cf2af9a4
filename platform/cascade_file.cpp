/*
 * Answers questions about a file by its name, and reads one through a buffered stdio stream. Open
 * closes any earlier file first and records the length, which later bounds Seek.
 */
#include "platform/cascade_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

bool CascadeFile::Exists() const {
    struct stat st;
    // Any entry stat can reach counts, a directory included.
    return !d_name.IsEmpty() && stat(d_name.c_str(), &st) == 0;
}

bool CascadeFile::Delete() {
    return !d_name.IsEmpty() && unlink(d_name.c_str()) == 0;
}

bool CascadeFileStream::Open(const CascadeFile& file) {
    return Open(file.GetName().c_str());
}

bool CascadeFileStream::Open(const char* path) {
    Close();
    if (!path) return false;
    uint64_t length = 0;
    int fd = open_regular_file(path, &length);
    if (fd < 0) return false;
    d_file = fdopen(fd, "rb");
    if (!d_file) {
        // Only a successful fdopen takes over the descriptor, so it is closed here by hand.
        close(fd);
        return false;
    }
    d_length = length;
    return true;
}

void CascadeFileStream::Close() {
    if (d_file) fclose(d_file);
    d_file = nullptr;
    d_length = 0;
}

size_t CascadeFileStream::Read(void* buffer, size_t size) {
    if (!d_file || !buffer) return 0;
    return fread(buffer, 1, size, d_file);
}

bool CascadeFileStream::Seek(uint64_t position) {
    // Seeking exactly to the recorded length is allowed; the position is then at the end.
    if (!d_file || position > d_length) return false;
    return fseeko(d_file, static_cast<off_t>(position), SEEK_SET) == 0;
}

uint64_t CascadeFileStream::GetPosition() const {
    if (!d_file) return 0;
    off_t position = ftello(d_file);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}
