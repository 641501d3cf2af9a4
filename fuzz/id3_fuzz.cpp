// Feeds arbitrary bytes to the built-in ID3 reader: as an ID3v2 frames buffer
// of every version (v2.2 too), as a tag whose first byte picks the version and
// the unsynchronisation and extended-header flags, as the ID3v1 block at their
// end, and as a whole file read from memory, as find_id3 reads one from disk.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "diag/debug.h"
#include "library/library_text.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/id3/id3_format.h"
#include "tags/id3/id3_parse.h"

namespace {

// The string pool only grows; it is renewed after this many inputs, so long
// runs stay within memory.
constexpr unsigned INPUTS_PER_POOL = 4096;

std::unique_ptr<ScopedTextPool> g_pool;
unsigned g_inputs_in_pool = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every log line is formatted, so the formatting of file bytes is checked
    // too; the output itself (a line per file without a full ID3v2 tag) goes.
    LiravaDebug::debug_flag = 10;
    if (!freopen("/dev/null", "w", stdout)) {
        perror("id3_fuzz: cannot silence standard output");
        return 1;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_pool || ++g_inputs_in_pool == INPUTS_PER_POOL) {
        g_pool.reset();
        g_pool = std::make_unique<ScopedTextPool>();
        g_inputs_in_pool = 0;
    }

    // Copies of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    _obj_info info{};
    // The frames walk of every version, and the header flags' preparation
    // (unsynchronisation, extended headers) on a copy.
    for (int major_version : {2, 3, 4}) {
        info = {};
        LiravaID3::parse_v2_tag(bytes.data(), &info, bytes.size(), major_version);
    }
    if (size > 0) {
        std::vector<unsigned char> tag(data + 1, data + size);
        int major_version = 2 + data[0] % 3;
        unsigned char flags = data[0] & 0xc0;
        unsigned long frames =
            LiravaID3::prepare_v2_frames(tag.data(), tag.size(), major_version, flags);
        info = {};
        LiravaID3::parse_v2_tag(tag.data(), &info, frames, major_version);
    }

    if (size >= ID3V1_TAG_SIZE) {
        std::vector<unsigned char> block(data + size - ID3V1_TAG_SIZE, data + size);
        info = {};
        LiravaID3::parse_v1_tag(block.data(), &info);
    }

    CascadeMemoryStream stream;
    stream.AttachMemory(bytes.data(), bytes.size());
    info = {};
    LiravaID3::read_tags(&stream, "fuzz input", &info);
    return 0;
}
