#pragma once
// The file-type table: which files are played, the codec name the audio player
// knows them by, their 12-bit code and their tag reader.

struct _obj_info;

// Fills `info` from the tags of the file (or stream address) at `path`;
// non-zero when it filled the record's tag fields.
typedef int (*tag_reader)(char* path, _obj_info* info);

struct _file_types {
    char extension[10];  // without the dot, at most 9 characters ("_http_" for streams)
    char codec[16];      // at most 14 characters; the audio player's encoding key
    unsigned short id;   // extension_id(codec), 0..4095
    tag_reader reader;   // set by fix_extension_table
    _file_types* next;
};

constexpr const char* STREAM_EXTENSION = "_http_";
constexpr const char* CODEC_DIRECTORY = "/etc/cascade/codecs";
constexpr const char* CODEC_PREFIX = "libCascadeAudioCodec";
constexpr int MAX_CODEC_LIBRARIES = 25;
