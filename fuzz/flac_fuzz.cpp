// Feeds arbitrary bytes, held in memory, to the generic reader as a FLAC
// file: an ID3v2 tag in front of "fLaC", the metadata blocks with their
// PICTURE blocks, and the picture's bytes where the reader says they lie.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/library_text.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/generic_parse.h"
#include "tags/tag_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(bytes.data(), bytes.size())) return 0;
    ScopedTextPool pool;
    _obj_info song{};
    LiravaTAG::read_stream(&stream, "fuzz.flac", "flac", &song);

    TagProcessor tags;
    tags.SetInputStream(&stream, "flac");
    TagPictureLocation location;
    std::vector<unsigned char> picture;
    if (tags.GetPictureLocation(&location))
        TagProcessor::ReadPictureBytes(&stream, location, &picture);
    return 0;
}
