/*
 * Serves reads from a caller's memory block through one cursor, which Seek sets and Read advances
 * and which stays within 0..length.
 */
#include "platform/core/cascade_memory_stream.h"

#include <cstring>

bool CascadeMemoryStream::AttachMemory(const void* data, uint64_t length) {
    if (!data && length != 0) return false;
    d_data = static_cast<const unsigned char*>(data);
    d_length = length;
    d_position = 0;
    return true;
}

size_t CascadeMemoryStream::Read(void* buffer, size_t size) {
    if (!buffer || d_position >= d_length) return 0;
    uint64_t available = d_length - d_position;
    // With length 10, position 8 and size 5, available is 2, so 2 bytes are copied and the next
    // Read returns 0.
    size_t count = size < available ? size : static_cast<size_t>(available);
    memcpy(buffer, d_data + d_position, count);
    d_position += count;
    return count;
}

bool CascadeMemoryStream::Seek(uint64_t position) {
    if (position > d_length) return false;
    d_position = position;
    return true;
}
