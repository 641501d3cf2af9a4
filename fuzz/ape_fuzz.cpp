// Feeds arbitrary bytes, held in memory, to the tag processor as a WavPack
// file and as a Musepack file: the APE tag walk, its pictures (written to a
// temporary directory of the fuzzer's own) and both duration readers.
//   ./fuzz/ape_fuzz -dict=../fuzz/ape.dict -max_len=4096 CORPUS_DIR

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/cascade_memory_stream.h"
#include "tags/tag_processor.h"

namespace {

char g_directory[] = "/tmp/ape_fuzz-XXXXXX";

// Removes the picture files and their directory when the run ends (late:
// the processor's own path text may be gone by then).
void remove_picture_directory() {
    for (const char* name : {"albumart.png", "albumart.jpg"}) {
        char path[sizeof(g_directory) + 16];
        snprintf(path, sizeof(path), "%s/%s", g_directory, name);
        unlink(path);
    }
    rmdir(g_directory);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The picture files go to a directory of our own, not to the shared /tmp.
    if (!mkdtemp(g_directory)) {
        perror("ape_fuzz: cannot make the picture directory");
        return 1;
    }
    setenv("TMPDIR", g_directory, 1);
    atexit(remove_picture_directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CascadeMemoryStream stream;
    if (!stream.AttachMemory(data, size)) return 0;
    TagProcessor tags;
    tags.SetInputStream(&stream, "wv");
    tags.SetProcessImage(true);
    tags.SetInputStream(&stream, "mpc");
    return 0;
}
