// Feeds arbitrary bytes, held in memory, to both playlist line readers (a
// local file's and a stream's) with a few buffer sizes, and their lines to
// the PLS entry numbers and grouping.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "scan/playlist_lines.h"
#include "scan/pls_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> line(PLAYLIST_LINE_BUFFER);
    std::vector<uint8_t> copy(data, data + size);
    for (int buffer_size : {PLAYLIST_LINE_BUFFER, 7, 2, 1}) {
        if (size > 0) {
            FILE* file = fmemopen(copy.data(), copy.size(), "r");
            if (!file) return 0;
            PlsEntries entries;
            PlsEntries::Entry done;
            int length;
            while ((length = getline(file, line.data(), buffer_size)) >= 0) {
                if (length >= buffer_size || line[static_cast<size_t>(length)] != '\0')
                    __builtin_trap();
                get_pls_id(line.data());
                entries.take(line.data(), &done);
            }
            entries.finish(&done);
            fclose(file);
        }
        CascadeMemoryStream stream;
        if (!stream.AttachMemory(data, size)) continue;
        int length;
        while ((length = cs_getline(&stream, line.data(), buffer_size)) >= 0) {
            if (length >= buffer_size || line[static_cast<size_t>(length)] != '\0')
                __builtin_trap();
        }
    }
    return 0;
}
