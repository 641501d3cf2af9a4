// The id3lib-based reader: frames found by id3lib, their texts converted to
// UTF-8 and pooled into the song record. id3lib reads no ID3v2.4 tag; those
// go to the built-in reader.

#include "tags/id3/id3lib_parse.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/cascade_file.h"
#include "platform/core/utf8_text.h"
#include "tags/id3/id3_format.h"
#include "tags/id3/id3_parse.h"
#include "tags/id3/id3lib_stream_reader.h"
#include "tags/mpeg/mp3_info.h"
#include "tags/tag_text.h"

namespace {

// Link asks id3lib for every kind of tag it knows.
constexpr flags_t ALL_TAG_TYPES = 0xffff;
constexpr const char* NO_YEAR = "0000";
constexpr int FRAME_LOG_LEVEL = 10;

// The number at the start of `text`, as atoi reads it, without atoi's
// undefined result for numbers out of range.
long leading_number(const char* text) {
    return strtol(text, nullptr, 10);
}

// Pools the frame's text into `*field` when frame `id` exists; otherwise logs
// `missing` and leaves the field alone.
void read_text_frame(ID3_Tag* tag, ID3_FrameID id, char* buffer, TextLink* field,
                     const char* missing) {
    if (LiravaID3lib::get_field(tag, id, buffer))
        *field = pool_text(buffer);
    else
        LIRAVA_LOG(tags_domain, FRAME_LOG_LEVEL, "%s", missing);
}

// The text of `field` as UTF-8. id3lib keeps a UTF-16 text as big-endian
// units without their byte-order mark, ended by a zero unit within Size()
// bytes; single-byte texts as they were stored.
std::string field_text(const ID3_Field* field) {
    const ID3_TextEnc encoding = field->GetEncoding();
    if (ID3TE_IS_DOUBLE_BYTE_ENC(encoding)) {
        const auto* units = reinterpret_cast<const unsigned char*>(field->GetRawUnicodeText());
        return units ? utf8_from_utf16(units, field->Size(), Utf16Order::BIG) : std::string();
    }
    const char* text = field->GetRawText();
    if (!text) return std::string();
    size_t size = strnlen(text, field->Size());
    if (encoding == ID3TE_UTF8) return utf8_validated(text, size);
    return utf8_from_latin1(reinterpret_cast<const unsigned char*>(text), size);
}

// True when `file` starts with an ID3v2 tag of a version id3lib cannot read
// (ID3v2.4 and later); the file is left at its start.
bool has_unreadable_v2_tag(CascadeFileStream& file) {
    int major_version = 0;
    bool newer = file.Seek(0) && LiravaID3::header(&file, &major_version) == 0 &&
                 major_version >= ID3V2_SYNCSAFE_FRAMES_VERSION;
    file.Seek(0);
    return newer;
}

}  // namespace

int LiravaID3lib::get_field(ID3_Tag* tag, ID3_FrameID id, char* buffer) {
    memset(buffer, 0, ID3LIB_TEXT_BUFFER_SIZE);
    const ID3_Frame* frame = tag->Find(id);
    if (!frame) return 0;
    const ID3_Field* field = frame->GetField(ID3FN_TEXT);
    if (!field) return 0;
    utf8_copy_limited(buffer, ID3LIB_TEXT_BUFFER_SIZE, field_text(field));
    return 1;
}

int LiravaID3lib::find_id3(char* path, _obj_info* info) {
    ID3_Tag id3(nullptr);
    ID3_Tag* tag = &id3;
    LIRAVA_LOG(tags_domain, 3, "Parsing %s\n", printable(path));
    auto buffer = std::make_unique<char[]>(ID3LIB_TEXT_BUFFER_SIZE);
    char* text = buffer.get();
    // id3lib reads the file we opened, so a FIFO or a device at the path is
    // refused before id3lib could wait on it; such a file reads as untagged.
    CascadeFileStream file;
    if (path && file.Open(path)) {
        // id3lib reads no ID3v2.4 tag: the built-in reader does.
        if (has_unreadable_v2_tag(file)) {
            LIRAVA_LOG(tags_domain, 3,
                       "id3lib: reading the ID3v2.4 tag of %s with the built-in reader\n", path);
            LiravaID3::read_tags(&file, path, info);
            return 1;
        }
        Id3libStreamReader reader(file);
        tag->Link(reader, ALL_TAG_TYPES);
    }

    read_text_frame(tag, ID3FID_TITLE, text, &info->title, "id3lib: No title frame found.\n");
    read_text_frame(tag, ID3FID_ALBUM, text, &info->album, "id3lib: No album frame found.\n");
    read_text_frame(tag, ID3FID_LEADARTIST, text, &info->artist,
                    "id3lib: No artist frame found.\n");

    info->track &= ~TRACK_NUMBER_MASK;
    if (get_field(tag, ID3FID_TRACKNUM, text))
        info->track |= static_cast<uint32_t>(leading_number(text)) & TRACK_NUMBER_MASK;
    else
        LIRAVA_LOG(tags_domain, FRAME_LOG_LEVEL, "id3lib: No track frame found.\n");

    info->duration = 0;
    if (get_field(tag, ID3FID_SONGLEN, text))
        info->duration = static_cast<uint32_t>(leading_number(text));
    else
        LIRAVA_LOG(tags_domain, FRAME_LOG_LEVEL, "id3lib: No length frame found.\n");

    if (get_field(tag, ID3FID_YEAR, text) || get_field(tag, ID3FID_RECORDINGTIME, text)) {
        info->year = pool_tag_text(year_of_date(text));
    } else {
        LIRAVA_LOG(tags_domain, FRAME_LOG_LEVEL, "id3lib: No year frame found.\n");
        info->year = pool_text(NO_YEAR);
    }

    read_text_frame(tag, ID3FID_CONTENTTYPE, text, &info->genre, "id3lib: No genre frame found.\n");

    if (get_field(tag, ID3FID_PICTURE, text) &&
        (strcasecmp(text, "image/jpeg") == 0 || strcasecmp(text, "image/jpg") == 0))
        info->flags |= SONG_ART_ID3;
    // Measured from the audio once id3lib is done with the file, as the
    // built-in reader does; a TLEN frame stands only when that fails.
    Mp3Info audio{};
    if (file.IsOpen() && read_mp3_info(&file, &audio)) info->duration = audio.duration_ms;
    return 1;
}
