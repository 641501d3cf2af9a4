/*
 * Presents a limited range of another stream as a stream with its own position, which starts at 0.
 */
#include "tags/stream_window.h"

StreamWindow::StreamWindow(CascadeStream* outer, uint64_t offset, uint64_t length)
    : d_outer(outer), d_offset(offset), d_length(0) {
    uint64_t outer_length = outer ? outer->GetLength() : 0;
    // An offset beyond the outer stream leaves the window empty.
    if (offset <= outer_length)
        d_length = length < outer_length - offset ? length : outer_length - offset;
}

size_t StreamWindow::Read(void* buffer, size_t size) {
    if (!d_outer || d_position >= d_length) return 0;
    if (size > d_length - d_position) size = static_cast<size_t>(d_length - d_position);
    // Seeks before every read because other users may have moved the outer stream.
    if (!d_outer->Seek(d_offset + d_position)) return 0;
    size_t got = d_outer->Read(buffer, size);
    d_position += got;
    return got;
}

bool StreamWindow::Seek(uint64_t position) {
    // The end itself is a valid position; reads there return 0.
    if (position > d_length) return false;
    d_position = position;
    return true;
}
