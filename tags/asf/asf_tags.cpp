// The tag processor's ASF (WMA) reader: the Header Object at the start of the
// file and the children of it that hold the song's texts and its duration.

#include <cstring>
#include <string>

#include "tags/asf/asf_format.h"
#include "tags/tag_processor.h"

namespace {

// Header Object: identifier, size, number of children (4), two reserved bytes.
constexpr size_t HEADER_COUNT_SIZE = 6;
// Content Description: five 16-bit lengths (title, author, copyright,
// description, rating) before the texts.
constexpr size_t CONTENT_LENGTHS_SIZE = 10;
// File Properties: file identifier, file size, creation date and data packet
// count come before the play duration.
constexpr uint64_t PROPERTIES_SKIPPED = 16 + 8 + 8 + 8;
// Play and send duration (100-nanosecond units), then the preroll (ms).
constexpr size_t DURATIONS_SIZE = 8 + 8 + 4;
constexpr uint64_t UNITS_PER_MILLISECOND = 10000;

}  // namespace

int TagProcessor::CheckForASFTags() {
    unsigned char id[ASF_GUID_SIZE];
    if (!SeekTo(0) || !ReadExact(id, sizeof(id))) return 0;
    if (asf_guid_from_bytes(id) != asf_header) return 0;
    d_has_asf = 1;
    d_valid = 1;
    return 1;
}

int TagProcessor::Read_ASF_Tags() {
    unsigned char header[ASF_OBJECT_HEADER_SIZE + HEADER_COUNT_SIZE];
    if (!SeekTo(0) || !ReadExact(header, sizeof(header))) return 0;
    uint64_t header_size = ReadLE64(header + ASF_GUID_SIZE);
    if (header_size > d_file_size) return 0;
    unsigned long count = ReadLE32(header + ASF_OBJECT_HEADER_SIZE);

    bool found = false;
    // Every child moves the position forward by at least its own header, so
    // even an absurd count ends at the first read past the end of the file.
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char object[ASF_OBJECT_HEADER_SIZE];
        if (!ReadExact(object, sizeof(object))) return 0;
        uint64_t size = ReadLE64(object + ASF_GUID_SIZE);
        // A size below the object's own header would lead backwards.
        if (size > header_size || size < ASF_OBJECT_HEADER_SIZE) return 0;
        uint64_t body_start = Position();
        if (body_start > d_file_size || size - ASF_OBJECT_HEADER_SIZE > d_file_size - body_start)
            return 0;

        AsfGuid id = asf_guid_from_bytes(object);
        bool read = true;
        if (id == extended_content_header) {
            read = read_asf_extended_content(&found);
        } else if (id == comment_header) {
            read = read_asf_content_description(&found);
        } else if (id == file_header) {
            read = read_asf_file_properties();
        }
        if (!read || !SeekTo(body_start + size - ASF_OBJECT_HEADER_SIZE)) return 0;
    }
    return found ? 1 : 0;
}

bool TagProcessor::read_asf_content_description(bool* found) {
    unsigned char lengths[CONTENT_LENGTHS_SIZE];
    if (!ReadExact(lengths, sizeof(lengths))) return false;
    const size_t title_length = ReadLE16(lengths);
    const size_t author_length = ReadLE16(lengths + 2);
    const unsigned copyright_length = ReadLE16(lengths + 4);
    const size_t description_length = ReadLE16(lengths + 6);

    // Lengths are 16-bit, so no text exceeds 64 KiB.
    std::string title, author, description;
    if (!read_utf16le_text(title_length, &title) || !read_utf16le_text(author_length, &author) ||
        !Skip(copyright_length) || !read_utf16le_text(description_length, &description))
        return false;
    struct Target {
        const std::string& text;
        char* buffer;
        size_t capacity;
    };
    const Target targets[] = {
        {title, d_title, sizeof(d_title)},
        {author, d_artist, sizeof(d_artist)},
        {description, d_comment, sizeof(d_comment)},
    };
    for (const Target& target : targets) {
        if (target.text.empty()) continue;
        store_text(target.buffer, target.capacity, target.text);
        *found = true;
    }
    return true;
}

bool TagProcessor::read_asf_file_properties() {
    unsigned char durations[DURATIONS_SIZE];
    if (!Skip(PROPERTIES_SKIPPED) || !ReadExact(durations, sizeof(durations))) return false;
    uint64_t play_ms = ReadLE64(durations) / UNITS_PER_MILLISECOND;
    uint64_t preroll_ms = ReadLE32(durations + 16);
    // A preroll longer than the whole play time says nothing about the length.
    d_duration_ms = play_ms > preroll_ms ? static_cast<uint32_t>(play_ms - preroll_ms) : 0;
    return true;
}
