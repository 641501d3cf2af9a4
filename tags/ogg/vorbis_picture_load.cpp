// The picture of a Vorbis comment (Ogg or FLAC), loaded for the screen: the
// comment walked again, the first picture field's value read, decoded from
// base64 and the image in it decoded from memory.

#include <memory>
#include <optional>

#include "platform/core/cascade_memory_stream.h"
#include "tags/ogg/ogg_packets.h"
#include "tags/ogg/vorbis_picture.h"
#include "tags/tag_processor.h"

namespace {

// The largest picture field read: base64 of a picture as large as the
// largest Ogg packet.
constexpr uint64_t PICTURE_FIELD_MAX = OGG_PACKET_MAX / 3 * 4 + 4;

}  // namespace

bool TagProcessor::load_vorbis_picture(CascadePixels* target) {
    std::unique_ptr<OggPacketStream> packet;
    std::optional<InputSwap> swap;
    if (!d_ogg_comment.empty()) {
        packet = std::make_unique<OggPacketStream>(*d_input, d_ogg_comment);
        swap.emplace(d_input, packet.get());
    }
    unsigned char word[4];
    if (!SeekTo(d_comment_offset) || !ReadExact(word, sizeof(word))) return false;
    if (!Skip(ReadLE32(word)) || !ReadExact(word, sizeof(word))) return false;
    unsigned long field_count = ReadLE32(word);
    for (unsigned long i = 0; i < field_count; ++i) {
        if (!ReadExact(word, sizeof(word))) return false;
        uint64_t field_size = ReadLE32(word);
        unsigned char key[VORBIS_PICTURE_KEY_SIZE];
        if (field_size < sizeof(key)) {
            if (!Skip(field_size)) return false;
            continue;
        }
        if (!ReadExact(key, sizeof(key))) return false;
        uint64_t value_size = field_size - sizeof(key);
        if (!MatchTagIgnoreCase(key, VORBIS_PICTURE_KEY, VORBIS_PICTURE_KEY_SIZE)) {
            if (!Skip(value_size)) return false;
            continue;
        }
        uint64_t length = d_input->GetLength();
        uint64_t position = Position();
        if (value_size > PICTURE_FIELD_MAX || position > length || value_size > length - position)
            return false;
        std::vector<unsigned char> text(static_cast<size_t>(value_size));
        if (!ReadExact(text.data(), text.size())) return false;
        std::vector<unsigned char> block;
        base64_decode(text.data(), text.size(), &block);
        FlacPicture picture{};
        // Only the first picture is tried, as at scan time.
        if (!parse_flac_picture(block.data(), block.size(), &picture)) return false;
        const unsigned char* data = block.data() + picture.data_at;
        if (picture.image_type == TAG_IMAGE_PNG)
            return target->CreateFromPng(data, picture.data_size);
        CascadeMemoryStream memory;
        return memory.AttachMemory(data, picture.data_size) && LoadJPGIntoBitmap(&memory, target);
    }
    return false;
}
