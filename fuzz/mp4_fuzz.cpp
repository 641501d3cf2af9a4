// Feeds arbitrary bytes to the tag processor as an M4A file, held in memory,
// with the picture switch on so that cover copies run too (into a private
// temporary directory). The reader's diagnostics go to standard error;
// run with -close_fd_mask=2 to keep them out of libFuzzer's report:
//   ./fuzz/mp4_fuzz -dict=../fuzz/mp4.dict -close_fd_mask=2 -max_total_time=180 CORPUS_DIR

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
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
    tags.SetInputStream(&stream, "m4a");
    return 0;
}
