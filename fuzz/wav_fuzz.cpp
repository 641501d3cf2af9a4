// Feeds arbitrary bytes, held in memory, to the WAV duration reader, the RIFF
// chunk tags (LIST/INFO and the ID3 chunk) and the tag processor's dispatch
// with the extensions that lead to the ID3v1 reader.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "library/library_text.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/generic_parse.h"
#include "tags/riff/riff_tags.h"
#include "tags/tag_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(bytes.data(), bytes.size())) return 0;
    LiravaTAG::get_duration_wav(&stream);

    RiffTags riff;
    read_riff_tags(&stream, &riff);
    ScopedTextPool pool;
    _obj_info song{};
    LiravaTAG::read_stream(&stream, "fuzz.wav", "wav", &song);

    TagProcessor tags;
    for (const char* extension : {"wav", "tta", "mpc"}) {
        if (tags.SetInputStream(&stream, extension)) {
            tags.GetTitle();
            tags.GetTrack();
        }
    }
    return 0;
}
