#pragma once
// Reading playlists line by line: from a local file, from a stream (a PLS
// fetched over HTTP), and the entry number of a PLS line.

#include <cstdio>

#include "platform/core/cascade_stream.h"

// A playlist line, its NUL included, fits this many bytes; a longer line is
// read as several lines.
constexpr int PLAYLIST_LINE_BUFFER = 4096;

// Reads one line of `file` into `buffer` (`size` bytes): at most size - 1
// characters, the newline not stored, carriage returns dropped (each still
// uses up a position), backslashes stored as "/", NUL-terminated. Returns the
// line's length; a last line without a newline is a line like any other.
// -1 at the end of the file (nothing left to read), or when `size` < 2.
int getline(FILE* file, char* buffer, int size);

// The same for a stream read one byte at a time, with backslashes kept as
// they are. -1 when the stream delivered no byte before its end. `ended`,
// when given, tells whether a newline ended the line (not the buffer's size
// or the end of the stream).
int cs_getline(CascadeStream* stream, char* buffer, int size, bool* ended = nullptr);

// The entry number of a PLS line: the number after "file", "length" or
// "title" (any letter case) as atoi reads it, capped at PLS_MAX_ENTRY_ID, so
// File2=x gives 2; 0 for any other line.
constexpr int PLS_MAX_ENTRY_ID = 1000000;
int get_pls_id(const char* line);
