// The file-type table: a list of entries in the order they were added; lookups
// take the first match.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/lirava.h"
#include "platform/cascade_dir_scanner.h"
#include "platform/cascade_paths.h"
#include "tags/id3_parse.h"

constexpr size_t kMaxExtensionLength = sizeof(_file_types::extension) - 1;
constexpr size_t kMaxCodecLength = sizeof(_file_types::codec) - 2;

unsigned long LiravaApp::extension_id(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; p && *p; ++p) {
        h = static_cast<uint32_t>(static_cast<signed char>(*p)) + (h << 6) + (h << 16) - h;
    }
    return h & 0xfff;
}

void LiravaApp::add_codec(const char* codec, const char* extension) {
    if (!codec || !extension) return;
    if (strlen(extension) > kMaxExtensionLength) {
        printf("Invalid extension (too long) %s\n", extension);
        return;
    }
    if (strlen(codec) > kMaxCodecLength) {
        printf("Invalid codec name (too long) %s\n", codec);
        return;
    }
    auto* entry = static_cast<_file_types*>(calloc(1, sizeof(_file_types)));
    if (!entry) {
        printf("Error allocating memory for extension table!\n");
        return;
    }
    snprintf(entry->extension, sizeof(entry->extension), "%s", extension);
    snprintf(entry->codec, sizeof(entry->codec), "%s", codec);
    entry->id = static_cast<unsigned short>(extension_id(codec));
    _file_types** tail = &d_file_types;
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
}

_file_types* LiravaApp::get_extension_info(const char* extension) {
    if (!extension) return nullptr;
    for (_file_types* entry = d_file_types; entry; entry = entry->next)
        if (strcasecmp(entry->extension, extension) == 0) return entry;
    return nullptr;
}

const char* LiravaApp::get_extension_by_id(unsigned long id) {
    for (_file_types* entry = d_file_types; entry; entry = entry->next)
        if (entry->id == id) return entry->codec;
    return nullptr;
}

void LiravaApp::fix_extension_table(unsigned char use_id3lib) {
    for (_file_types* entry = d_file_types; entry; entry = entry->next) {
        if (strcmp(entry->extension, "mp3") == 0 || strcmp(entry->extension, "tta") == 0) {
            // The id3lib reader is not part of this build yet: with -a the
            // songs are named from their paths.
            entry->reader = use_id3lib ? nullptr : LiravaID3::find_id3;
        } else {
            // Streams and the other formats get their readers with the tag
            // processor; until then they are named from their paths.
            entry->reader = nullptr;
        }
    }
}

void LiravaApp::add_codec_libraries() {
    std::string directory = CascadeSystemPath(CODEC_DIRECTORY);
    CascadeDirScanner scanner(directory.c_str(), CODEC_PREFIX);
    int count = scanner.GetNumEntries();
    if (count > MAX_CODEC_LIBRARIES) count = MAX_CODEC_LIBRARIES;
    size_t prefix_length = strlen(CODEC_PREFIX);
    for (int i = 0; i < count; ++i) {
        CascadeString entry = scanner.GetEntry(i);
        std::string codec = entry.str().substr(prefix_length);
        codec = codec.substr(0, codec.find('.'));
        if (codec.empty()) continue;
        CascadeString extension(codec);
        extension.ToLower();
        if (extension == "shorten") extension = CascadeString("shn");
        if (extension == "wavpack") extension = CascadeString("wv");
        dbg_printf("Adding codec %s (.%s) to table\n", codec.c_str(), extension.c_str());
        add_codec(codec.c_str(), extension.c_str());
    }
    add_codec("MP3", STREAM_EXTENSION);
}
