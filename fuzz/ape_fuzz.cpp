// Feeds arbitrary bytes, held in memory, to the tag processor as a WavPack
// file and as a Musepack file: the APE tag walk, its pictures (written to a
// picture directory of the process's own) and both duration readers.
//   ./fuzz/ape_fuzz -dict=../fuzz/ape.dict -max_len=4096 CORPUS_DIR

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(data, size)) return 0;
    TagProcessor tags;
    tags.SetInputStream(&stream, "wv");
    tags.SetProcessImage(true);
    tags.SetInputStream(&stream, "mpc");
    return 0;
}
