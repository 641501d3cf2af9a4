/*
 * Keeps a linked list pairing file extensions with the codecs that play them, filled from the
 * codec libraries found in a directory and a fixed MP3 entry. add_codec appends each pair, and
 * lookups walk from the front, by extension or by an id hashed from the codec name. The first
 * match wins, so the order of adding matters. The list owns its entries until the destructor frees
 * them.
 */
#include "library/file_types.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/log.h"
#include "library/stringhash.h"
#include "platform/core/cascade_dir_scanner.h"
#include "platform/core/cascade_paths.h"
#include "platform/core/cascade_string.h"

namespace {
constexpr size_t MAX_EXTENSION_LENGTH = sizeof(_file_types::extension) - 1;
constexpr size_t MAX_CODEC_LENGTH = sizeof(_file_types::codec) - 2;
// Keeps ids within 0 to 4095, so the cast to unsigned short in add_codec loses nothing.
constexpr unsigned long TYPE_CODE_MASK = 0xfff;

// Extensions a codec library plays besides the one its name gives.
struct ExtraExtension {
    const char* codec;
    const char* extension;
};
constexpr ExtraExtension EXTRA_EXTENSIONS[] = {
    {"AIFF", "aif"},
    {"AIFF", "aifc"},
    {"M4A", "m4b"},  // audiobooks are M4A files
    {"OGG", "oga"},  // Ogg audio of any codec; the decoder tells it from the data
};
}  // namespace

LiravaFileTypes::~LiravaFileTypes() {
    while (_file_types* entry = d_first) {
        d_first = entry->next;
        free(entry);
    }
}

unsigned long LiravaFileTypes::extension_id(const char* name) {
    return name ? LiravaStringHash::hash_fun(name) & TYPE_CODE_MASK : 0;
}

void LiravaFileTypes::add_codec(const char* codec, const char* extension) {
    if (!codec || !extension) return;
    if (strlen(extension) > MAX_EXTENSION_LENGTH) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Invalid extension (too long) %s\n", extension);
        return;
    }
    if (strlen(codec) > MAX_CODEC_LENGTH) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Invalid codec name (too long) %s\n", codec);
        return;
    }
    // Zeroed memory leaves next null, which ends the list once the entry is appended; the
    // destructor releases it with the matching free.
    auto* entry = static_cast<_file_types*>(calloc(1, sizeof(_file_types)));
    if (!entry) {
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Error allocating memory for extension table!\n");
        return;
    }
    snprintf(entry->extension, sizeof(entry->extension), "%s", extension);
    snprintf(entry->codec, sizeof(entry->codec), "%s", codec);
    // Hashed from the codec, not the extension: aiff, aif and aifc share one id, and
    // get_extension_by_id turns it back into AIFF.
    entry->id = static_cast<unsigned short>(extension_id(codec));
    _file_types** tail = &d_first;
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
}

_file_types* LiravaFileTypes::get_extension_info(const char* extension) const {
    if (!extension) return nullptr;
    // Case is ignored, so a file ending in FLAC finds the entry stored as flac.
    for (_file_types* entry = d_first; entry; entry = entry->next)
        if (strcasecmp(entry->extension, extension) == 0) return entry;
    return nullptr;
}

const char* LiravaFileTypes::get_extension_by_id(unsigned long id) const {
    for (_file_types* entry = d_first; entry; entry = entry->next)
        if (entry->id == id) return entry->codec;
    return nullptr;
}

void LiravaFileTypes::add_codec_libraries() {
    std::string directory = CascadeSystemPath(CODEC_DIRECTORY);
    CascadeDirScanner scanner(directory.c_str(), CODEC_PREFIX);
    int count = scanner.GetNumEntries();
    if (count > MAX_CODEC_LIBRARIES) count = MAX_CODEC_LIBRARIES;
    size_t prefix_length = strlen(CODEC_PREFIX);
    for (int i = 0; i < count; ++i) {
        CascadeString entry = scanner.GetEntry(i);
        std::string codec = entry.str().substr(prefix_length);
        // What follows the prefix is cut at its first dot: FLAC.so gives FLAC, and a name without
        // a dot stays whole.
        codec = codec.substr(0, codec.find('.'));
        if (codec.empty()) continue;
        CascadeString extension(codec);
        extension.ToLower();
        // For these two the lower-cased library name is not the extension their files carry; the
        // codec keeps its own spelling in the table.
        if (extension == "shorten") extension = CascadeString("shn");
        if (extension == "wavpack") extension = CascadeString("wv");
        LIRAVA_LOG(library_domain, LOG_ALWAYS, "Adding codec %s (.%s) to table\n", codec.c_str(),
                   extension.c_str());
        add_codec(codec.c_str(), extension.c_str());
        // This comparison is case-sensitive: a library named M4A adds m4b after m4a, one named m4a
        // would not.
        for (const ExtraExtension& extra : EXTRA_EXTENSIONS)
            if (codec == extra.codec) add_codec(codec.c_str(), extra.extension);
    }
    // Added whatever the directory holds; coming last, it yields to an earlier entry with the same
    // extension.
    add_codec("MP3", STREAM_EXTENSION);
}
