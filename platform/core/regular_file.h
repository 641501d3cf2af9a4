#pragma once
// Opening a file that is expected to hold data, without waiting on whatever
// else may sit at its path: a FIFO, a device or a socket put where a song was
// (even between a directory walk's stat and the open) is refused at once
// instead of blocking the opener until a writer comes.

#include <cstdint>

// Opens `path` read-only without blocking, checks on the open descriptor
// that it is a regular file, and makes the descriptor blocking again for
// ordinary reads. Returns the descriptor (close-on-exec; the caller closes
// it) with the file's size in `*length`; -1 (errno set, EINVAL for a file
// that is not a regular one) when the path cannot be opened or is no
// regular file.
int open_regular_file(const char* path, uint64_t* length);
