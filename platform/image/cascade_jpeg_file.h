#pragma once
// A JPEG picture read from a stream and decoded to packed 3-byte pixels of
// whatever size the caller asks for (libjpeg-turbo).
//
// The input is not trusted: its compressed size, its sides and the number of
// its progressive scans are capped, and a damaged picture makes a call fail
// (or, cut short, decode as far as its data goes); it never ends the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/cascade_stream.h"
#include "platform/image/cascade_geometry.h"

class CascadeJpegFile {
  public:
    // The most compressed bytes Init reads; a larger picture is refused.
    static constexpr size_t MAX_COMPRESSED_SIZE = 16u * 1024 * 1024;
    // The most scans a progressive picture may have; a picture of more
    // (which could take minutes to decode) fails.
    static constexpr int MAX_SCANS = 500;

    CascadeJpegFile() = default;
    CascadeJpegFile(const CascadeJpegFile&) = delete;
    CascadeJpegFile& operator=(const CascadeJpegFile&) = delete;

    // Reads the picture from `stream`'s position to its end and reads its
    // header; `name` names it in the decoder's messages, which go to
    // standard error. False (nothing kept) when the
    // stream holds more than MAX_COMPRESSED_SIZE bytes, no JPEG header, or a
    // picture with a side beyond CascadePixels::MAX_SIDE.
    bool Init(CascadeStream* stream, const char* name);
    // The picture's own size; 0 x 0 before a successful Init.
    CascadeDims GetSize() const { return d_size; }

    // Decodes the picture scaled to `width` x `height` and writes the part
    // `source` of that scaled picture (which must lie inside it) into
    // `buffer` as packed pixels of 3 bytes, green, blue, red, rows of
    // source.width pixels without gaps. `flags` must be 0. False when not
    // initialised, a size or the rectangle is out of range, `buffer_size` is
    // too small, or the data are too damaged to decode (the buffer may then
    // hold part of the picture). A picture whose data end early is decoded as
    // far as they go and the rest filled by the decoder.
    bool GetBitmapData(void* buffer, size_t buffer_size, CascadeRect source, int width, int height,
                       unsigned flags);

  private:
    std::vector<unsigned char> d_data;  // the compressed picture
    CascadeDims d_size;
    std::string d_name;  // for messages
};
