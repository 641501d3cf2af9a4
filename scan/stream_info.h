#pragma once
// The tags of an internet stream, which has none to read: made up from its
// address.

#include "library/song.h"

class LiravaStreamInfo {
  public:
    // The tag reader of the "_http_" file type: artist "Streaming Audio",
    // album "Internet", genre "None", year "0000"; when the record has no
    // title, the address without its scheme ("http://" or "https://"). Clears
    // the track number, keeps the play count. Always 1.
    static int find_tag(char* url, _obj_info* info);
};

// True when `path` is an internet address ("http:" or "https:", any case),
// which is streamed rather than read from disk.
bool is_stream_address(const char* path);
