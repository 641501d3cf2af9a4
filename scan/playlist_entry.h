#pragma once
// The entries of playlists: where a line points, and of what file type it is.

#include <cstddef>

#include "library/file_types.h"

// Builds the path of a playlist entry into `path` (`size` bytes): an address
// or an absolute path as it stands; a relative one joined to `dir` (without
// its trailing "/"), each leading "../" taking the last component off `dir`
// (never above the root). An empty `dir` gives "/" and the entry. False, with
// a message, when the path does not fit.
bool resolve_playlist_entry(const char* dir, const char* entry, char* path, size_t size);

// The file type of an entry's path: for an address, the type named by its
// text from the last "." on, else the stream type; for a file, the type of
// the text after the last "." (null without a "." or when the table has no
// such type; `*extension` then points at the text after the "." or is null).
_file_types* playlist_entry_type(const LiravaFileTypes& types, const char* path,
                                 const char** extension);
