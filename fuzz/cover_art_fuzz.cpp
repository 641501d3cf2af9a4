// The ID3 APIC search and the JPEG decoder behind it, over an ID3v2 frames
// buffer: the frame walk must stay inside the buffer, and any picture, however
// damaged, must decode or fail without a fault.

#include <cstddef>
#include <cstdint>

#include "tags/coverart.h"
#include "tags/id3/id3_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LiravaCoverArt art;  // keeps the zone open
    CascadePixels picture;
    picture.Create({LiravaCoverArt::ART_SIDE, LiravaCoverArt::ART_SIDE});
    _obj_info song{};
    LiravaID3::get_apic_tag(data, &song, size, &picture);
    return 0;
}
