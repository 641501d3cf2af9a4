/*
 * Lets id3lib parse an opened file through a stream adapter and copies out the duration and
 * bitrates, touching the caller's struct only once nothing further can fail.
 */
#include "tags/mp3_header.h"

#include <id3/tag.h>

#include "platform/cascade_file.h"
#include "tags/id3lib_stream_reader.h"

bool read_mp3_header(const char* path, LiravaMp3Header* header) {
    if (!path || !header) return false;
    CascadeFileStream file;
    if (!file.Open(path)) return false;
    Id3libStreamReader reader(file);
    ID3_Tag tag(nullptr);
    tag.Link(reader, ID3TT_ALL);
    const Mp3_Headerinfo* info = tag.GetMp3HeaderInfo();
    if (!info) return false;
    header->seconds = info->time;
    header->bitrate = static_cast<unsigned long>(info->bitrate);
    header->vbr_bitrate = info->vbr_bitrate;
    return true;
}
