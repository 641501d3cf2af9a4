#pragma once
// The first MPEG audio frame header of an MP3 file, read through id3lib: the
// duration and bitrate of songs whose tags do not give them.

// What the header says; zeros where it says nothing.
struct LiravaMp3Header {
    unsigned long seconds;      // duration in whole seconds
    unsigned long bitrate;      // bit/s of the first frame
    unsigned long vbr_bitrate;  // average bit/s from a Xing header, 0 without one
};

// Fills `header` from the file at `path`; false (header untouched) when the
// file cannot be read or holds no frame header id3lib recognises.
bool read_mp3_header(const char* path, LiravaMp3Header* header);
