#pragma once
// The file-type table: which files are played, the codec name the audio player
// knows them by, their 12-bit code and their tag reader. Entries keep the
// order in which they were added; lookups take the first match.

struct _obj_info;

// Fills `info` from the tags of the file (or stream address) at `path`;
// non-zero when it filled the record's tag fields.
typedef int (*tag_reader)(char* path, _obj_info* info);

struct _file_types {
    char extension[10];  // without the dot, at most 9 characters ("_http_" for streams)
    char codec[16];      // at most 14 characters; the audio player's encoding key
    unsigned short id;   // extension_id(codec), 0..4095
    tag_reader reader;   // chosen by the application once the table is complete
    _file_types* next;
};

constexpr const char* STREAM_EXTENSION = "_http_";
constexpr const char* CODEC_DIRECTORY = "/etc/cascade/codecs";
constexpr const char* CODEC_PREFIX = "libCascadeAudioCodec";
constexpr int MAX_CODEC_LIBRARIES = 25;

class LiravaFileTypes {
  public:
    LiravaFileTypes() = default;
    ~LiravaFileTypes();
    LiravaFileTypes(const LiravaFileTypes&) = delete;
    LiravaFileTypes& operator=(const LiravaFileTypes&) = delete;

    // The 12-bit code of a codec name (the pool's text hash, cut to 12 bits).
    static unsigned long extension_id(const char* name);
    // Appends an entry; an extension over 9 or a codec over 14 characters is
    // refused with a message, as is a failed allocation.
    void add_codec(const char* codec, const char* extension);
    // The first entry for `extension`, ignoring case; null when none.
    _file_types* get_extension_info(const char* extension) const;
    // The codec name of the first entry with code `id`; null when none.
    const char* get_extension_by_id(unsigned long id) const;
    // Adds an entry for each codec library in the framework's codec directory
    // (at most MAX_CODEC_LIBRARIES), with the further extensions some codecs
    // play (AIFF: aif and aifc; M4A: m4b), then the stream entry.
    void add_codec_libraries();
    // The first entry (the rest follow through `next`); null when empty.
    _file_types* first() const { return d_first; }

  private:
    _file_types* d_first = nullptr;
};
