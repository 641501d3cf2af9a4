#pragma once
// Which tag reader reads which file type: the choice the application makes
// once its file-type table is complete, and that tests of the scanner make
// for tables of their own.

#include "library/file_types.h"

// Gives each entry of `types` its tag reader: the built-in ID3 reader (or
// id3lib's with `use_id3lib`) for mp3 and tta, LiravaStreamInfo's for
// streams, the tag processor for every other type. Extensions are compared
// as written (an entry "MP3" gets the tag processor).
void choose_tag_readers(LiravaFileTypes& types, bool use_id3lib);
