// Feeds arbitrary bytes to the MP3 measurement from memory (the first frame
// after an ID3v2 tag, its VBR header, the tags at the end, a TTA header), and
// to the frame and VBR header parsers directly.

#include <cstdint>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "tags/mpeg/mp3_info.h"
#include "tags/mpeg/mpeg_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> bytes(data, data + size);
    CascadeMemoryStream stream;
    stream.AttachMemory(bytes.data(), bytes.size());
    Mp3Info info{};
    read_mp3_info(&stream, &info);

    MpegFrameHeader header{};
    if (size >= MPEG_FRAME_HEADER_SIZE && parse_mpeg_frame_header(bytes.data(), &header)) {
        MpegVbrHeader vbr{};
        parse_mpeg_vbr_header(bytes.data(), bytes.size(), header, &vbr);
    }
    return 0;
}
