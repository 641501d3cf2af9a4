// Feeds arbitrary bytes to the tag processor from memory, as a FLAC file, as
// an Ogg file, as an Opus file and with no extension, so that the Vorbis
// comment checks and reader, the Ogg page walk and packet reassembly (and
// every other check on the way) see them; a picture found is loaded too.

#include <cstdint>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    for (const char* extension : {"flac", "ogg", "opus", static_cast<const char*>(nullptr)}) {
        CascadeMemoryStream stream;
        stream.AttachMemory(bytes.data(), bytes.size());
        TagProcessor tags;
        int found =
            extension ? tags.SetInputStream(&stream, extension) : tags.SetInputStream(&stream);
        if (found && tags.GetHasImage()) {
            CascadePixels picture;
            tags.GetArtwork(&picture);
        }
    }
    return 0;
}
