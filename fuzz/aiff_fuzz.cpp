// Feeds arbitrary bytes, held in memory, to the AIFF chunk walk (COMM and the
// ID3 chunk) and to the generic reader as an AIFF file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/library_text.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/generic_parse.h"
#include "tags/riff/aiff_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(bytes.data(), bytes.size())) return 0;
    AiffChunks chunks;
    read_aiff_chunks(&stream, &chunks);
    ScopedTextPool pool;
    _obj_info song{};
    LiravaTAG::read_stream(&stream, "fuzz.aiff", "aiff", &song);
    return 0;
}
