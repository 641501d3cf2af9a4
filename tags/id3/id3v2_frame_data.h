#pragma once
// What the built-in ID3 reader does with a frame's bytes before using them:
// undoing unsynchronisation, stepping past the extra bytes that frame flags
// announce, and turning its text (in any of the four ID3v2 encodings) into
// UTF-8.

#include <string>
#include <vector>

#include "tags/id3/id3_format.h"

// ID3v2 text encodings, the first data byte of a text frame.
constexpr unsigned char ID3_ENCODING_LATIN1 = 0;
constexpr unsigned char ID3_ENCODING_UTF16 = 1;  // with a byte-order mark
constexpr unsigned char ID3_ENCODING_UTF16BE = 2;
constexpr unsigned char ID3_ENCODING_UTF8 = 3;

// Removes the zero byte that unsynchronisation put after each 0xFF of the
// `size` bytes at `bytes`, in place; returns the size left.
unsigned long id3_resynchronise(unsigned char* bytes, unsigned long size);

// The data of `frame` (of a tag of `major_version`) as a reader wants it:
// past a group id and a v2.4 data length, resynchronised into `*scratch` when
// the frame says it is unsynchronised. False for a compressed or encrypted
// frame, or one too short for what its flags announce: the caller skips it
// and walks on.
bool id3_frame_data(const Id3Frame& frame, int major_version, std::vector<unsigned char>* scratch,
                    const unsigned char** data, unsigned long* size);

// The `size` bytes at `bytes` in ID3v2 text `encoding` as UTF-8, up to the
// first NUL (where ID3v2.4 separates several values, the first is kept).
// Encoding 1 without its byte-order mark is read little-endian, as the
// Windows taggers that drop the mark write it; an unknown encoding gives "".
std::string id3_text(unsigned char encoding, const unsigned char* bytes, unsigned long size);
