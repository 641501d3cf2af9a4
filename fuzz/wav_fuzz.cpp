// Feeds arbitrary bytes, held in memory, to the WAV duration reader and to the
// tag processor's dispatch with the extensions that lead to the ID3v1 reader.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/cascade_memory_stream.h"
#include "tags/generic_parse.h"
#include "tags/tag_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(data, size)) return 0;
    LiravaTAG::get_duration_wav(&stream);

    TagProcessor tags;
    for (const char* extension : {"wav", "tta", "mpc"}) {
        if (tags.SetInputStream(&stream, extension)) {
            tags.GetTitle();
            tags.GetTrack();
        }
    }
    return 0;
}
