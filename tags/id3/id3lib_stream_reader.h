#pragma once
// id3lib's reader interface over one of our streams, so id3lib reads a file
// we have opened and checked ourselves (CascadeFileStream: never a FIFO or a
// device) instead of opening the path on its own.

#include <id3/reader.h>

#include "platform/core/cascade_stream.h"

class Id3libStreamReader final : public ID3_Reader {
  public:
    // Reads `stream`, which must outlive the reader, from its start. id3lib
    // counts positions in 32 bits: a longer stream ends, for id3lib, at the
    // last position it can count.
    explicit Id3libStreamReader(CascadeStream& stream);

    // The stream's owner closes it.
    void close() override {}
    pos_type getBeg() override { return 0; }
    pos_type getEnd() override { return d_end; }
    pos_type getCur() override { return d_position; }
    // Moves to `pos`, or to the end when `pos` lies beyond it; returns the new position.
    pos_type setCur(pos_type pos) override;
    // The next byte without moving past it; END_OF_READER at the end or on an error.
    int_type peekChar() override;
    // Reads up to `len` bytes; the count read (short at the end or on an error).
    size_type readChars(char_type buf[], size_type len) override;
    using ID3_Reader::readChars;

  private:
    CascadeStream& d_stream;
    pos_type d_end;
    pos_type d_position = 0;
};
