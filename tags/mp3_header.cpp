#include "tags/mp3_header.h"

#include <id3/tag.h>

bool read_mp3_header(const char* path, LiravaMp3Header* header) {
    if (!path || !header) return false;
    ID3_Tag tag(nullptr);
    tag.Link(path, ID3TT_ALL);
    const Mp3_Headerinfo* info = tag.GetMp3HeaderInfo();
    if (!info) return false;
    header->seconds = info->time;
    header->bitrate = static_cast<unsigned long>(info->bitrate);
    header->vbr_bitrate = info->vbr_bitrate;
    return true;
}
