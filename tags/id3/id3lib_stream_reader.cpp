/*
 * Serves id3lib's read calls from a CascadeStream while keeping its own position and end. Reads
 * start wherever the stream stands, so d_position has to match the stream's real position. setCur
 * moves both together, readChars advances by the count actually read, and peekChar seeks back
 * after its one byte.
 */
#include "tags/id3/id3lib_stream_reader.h"

#include <algorithm>
#include <cstdint>

namespace {

// The last position id3lib can count; its all-ones value means "end unknown".
constexpr uint64_t LAST_COUNTABLE_POSITION = UINT32_MAX - 1;

}  // namespace

Id3libStreamReader::Id3libStreamReader(CascadeStream& stream)
    : d_stream(stream),
      d_end(static_cast<pos_type>(std::min(stream.GetLength(), LAST_COUNTABLE_POSITION))) {
    // A stream that cannot be rewound is presented as empty: with the end at 0, peekChar and
    // readChars return before reading.
    if (!d_stream.Seek(0)) d_end = 0;
}

Id3libStreamReader::pos_type Id3libStreamReader::setCur(pos_type pos) {
    pos_type target = std::min(pos, d_end);
    if (d_stream.Seek(target)) d_position = target;
    return d_position;
}

Id3libStreamReader::int_type Id3libStreamReader::peekChar() {
    if (d_position >= d_end) return END_OF_READER;
    char_type byte = 0;
    bool read = d_stream.Read(&byte, 1) == 1;
    if (!d_stream.Seek(d_position)) d_end = d_position;  // lost its place: nothing more to read
    return read && d_position < d_end ? byte : END_OF_READER;
}

Id3libStreamReader::size_type Id3libStreamReader::readChars(char_type buf[], size_type len) {
    if (!buf || d_position >= d_end) return 0;
    size_type wanted = std::min<size_type>(len, d_end - d_position);
    size_t count = d_stream.Read(buf, wanted);
    d_position += static_cast<pos_type>(count);
    return static_cast<size_type>(count);
}
