// Feeds arbitrary bytes to the tag processor as a WMA file, from memory, with
// embedded pictures written out (into a private temporary directory), and once
// more without an extension so that every format check sees them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    CascadeMemoryStream stream;
    stream.AttachMemory(bytes.data(), bytes.size());
    TagProcessor tags;
    tags.SetProcessImage(true);
    tags.SetInputStream(&stream, "wma");
    tags.SetProcessImage(false);
    tags.SetInputStream(&stream);
    return 0;
}
