/*
 * Gathers the tags of a WAV file from two kinds of chunk and merges them into a song record. The
 * outer walk goes over the file's chunks; for an INFO list, the list is copied into memory and
 * walked again with the same chunk walker, since its entries have the same layout. The ID3 chunk
 * is only located during the walk and is parsed at the end, over the INFO texts.
 */
#include "tags/riff/riff_tags.h"

#include <cstring>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "platform/core/decimal.h"
#include "platform/core/utf8_text.h"
#include "tags/id3/id3_chunk.h"
#include "tags/riff/chunk_walk.h"
#include "tags/tag_text.h"

namespace {

constexpr uint64_t RIFF_HEADER_BYTES = 12;
// An INFO list is texts; what lies beyond this many bytes is not read.
constexpr uint64_t RIFF_INFO_MAX_BYTES = 64 * 1024;
constexpr size_t LIST_TYPE_BYTES = 4;

// The inner walk starts at 0 of a stream laid over `list`, so chunk.body is also an index into
// `list`. walk_chunks has already cut chunk.size to what the list holds.
std::string info_text(const std::vector<unsigned char>& list, const Chunk& chunk) {
    return utf8_or_latin1(reinterpret_cast<const char*>(list.data() + chunk.body),
                          static_cast<size_t>(chunk.size));
}

uint32_t track_of(const std::string& text) {
    return static_cast<uint32_t>(
        decimal_prefix(text.c_str(), text.size(), TRACK_NUMBER_MASK, nullptr));
}

// Reads the texts of the INFO list whose body (after "INFO") is `list`.
void read_info_list(const std::vector<unsigned char>& list, RiffTags* tags) {
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(list.data(), list.size())) return;
    // IPRT is kept aside until the walk ends, so that ITRK wins whichever of the two comes first.
    uint32_t part_track = 0;
    RiffInfoTexts& info = tags->info;
    walk_chunks(&stream, 0, ChunkSizeOrder::LITTLE, [&](const Chunk& chunk) {
        std::string text = info_text(list, chunk);
        // An empty text neither clears a field found earlier nor counts as a tag.
        if (text.empty()) return true;
        if (chunk_is(chunk, "INAM"))
            info.title = text;
        else if (chunk_is(chunk, "IART"))
            info.artist = text;
        else if (chunk_is(chunk, "IPRD"))
            info.album = text;
        else if (chunk_is(chunk, "ICRD"))
            info.year = year_of_date(text);
        else if (chunk_is(chunk, "IGNR"))
            info.genre = text;
        else if (chunk_is(chunk, "ITRK"))
            info.track = track_of(text);
        else if (chunk_is(chunk, "IPRT"))
            part_track = track_of(text);
        else
            return true;
        // Reached only for the ids handled above, because an unknown id returns early. A list of
        // other entries alone therefore does not count as a tag.
        tags->has_info = true;
        return true;
    });
    if (info.track == 0) info.track = part_track;
}

// Reads the LIST chunk `chunk`; only a list of type INFO matters.
void read_list_chunk(CascadeStream* stream, const Chunk& chunk, RiffTags* tags) {
    unsigned char type[LIST_TYPE_BYTES];
    if (chunk.size < sizeof(type) || !stream->Seek(chunk.body) ||
        stream->Read(type, sizeof(type)) != sizeof(type) || memcmp(type, "INFO", 4) != 0)
        return;
    // Cannot wrap, since the chunk was checked to hold the type. A chunk of 100004 bytes leaves
    // 100000, which is then cut to 65536.
    uint64_t size = chunk.size - sizeof(type);
    if (size > RIFF_INFO_MAX_BYTES) size = RIFF_INFO_MAX_BYTES;
    std::vector<unsigned char> list(static_cast<size_t>(size));
    // No seek is needed: reading the type left the stream at the first entry. A short read drops
    // the whole list.
    if (stream->Read(list.data(), list.size()) != list.size()) return;
    read_info_list(list, tags);
}

// Pools `text` into `field` unless it is empty.
}  // namespace

bool read_riff_tags(CascadeStream* stream, RiffTags* tags) {
    unsigned char header[RIFF_HEADER_BYTES];
    if (!stream || !tags || !stream->Seek(0) ||
        stream->Read(header, sizeof(header)) != sizeof(header) || memcmp(header, "RIFF", 4) != 0 ||
        memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    RiffTags found;
    walk_chunks(stream, RIFF_HEADER_BYTES, ChunkSizeOrder::LITTLE, [&](const Chunk& chunk) {
        if (chunk_is(chunk, "LIST")) {
            // Every INFO list fills the same result, so a text in a later list replaces the same
            // one from an earlier list.
            read_list_chunk(stream, chunk, &found);
        } else if ((chunk_is(chunk, "id3 ") || chunk_is(chunk, "ID3 ")) && found.id3_size == 0) {
            // Only the place is noted. The first ID3 chunk with a body is kept, as an empty one
            // leaves id3_size at 0.
            found.id3_offset = chunk.body;
            found.id3_size = chunk.size;
        }
        return true;
    });
    *tags = found;
    return true;
}

int read_wav_chunk_tags(CascadeStream* stream, const char* path, _obj_info* song) {
    RiffTags tags;
    if (!song || !read_riff_tags(stream, &tags)) return 0;
    if (tags.has_info) {
        store_tag_text(tags.info.title, &song->title);
        store_tag_text(tags.info.artist, &song->artist);
        store_tag_text(tags.info.album, &song->album);
        store_tag_text(tags.info.year, &song->year);
        store_tag_text(tags.info.genre, &song->genre);
        // Replaces only the bits under the mask and keeps the rest of song->track. A track of 0
        // means none was given and must not erase a number already there.
        if (tags.info.track != 0)
            song->track = (song->track & ~TRACK_NUMBER_MASK) | tags.info.track;
    }
    int frames = 0;
    // Must come after the INFO texts are stored, so that the ID3 frames can replace them.
    if (tags.id3_size > 0)
        frames = read_id3v2_in_container(stream, tags.id3_offset, tags.id3_size, path, song);
    return tags.has_info || frames > 0 ? 1 : 0;
}
