// Ogg: the comment packet reassembled from every page it spans, the codec
// told by the identification packet, the duration from the last page.

#include "tags/ogg/vorbis_picture.h"
#include "tests/tags/vorbis_fixtures.h"

namespace {

using OggPagesTest = VorbisTest;

// The serial number that ties pages to one logical stream; the tests derive a foreign one from it
// by adding 1 or flipping the lowest bit.
constexpr uint32_t SERIAL = 0x1234;

// The rate lies at byte 12, after the type byte, the name, a version of 0 and the channel count.
// The last page's granule divided by this rate is the duration.
std::string vorbis_identification(uint32_t rate) {
    return "\x01vorbis" + le32(0) + '\x02' + le32(rate) + std::string(13, '\0');
}

// The pre-skip goes in low byte first: 312 is 0x0138, so 0x38 and then 0x01. The rate of 48000
// behind it describes the input; Opus granules count at 48 kHz whatever it says.
std::string opus_head(uint16_t pre_skip) {
    std::string head = "OpusHead\x01\x02";
    head += static_cast<char>(pre_skip & 0xFF);
    head += static_cast<char>(pre_skip >> 8);
    return head + le32(48000) + std::string(3, '\0');
}

// A METADATA_BLOCK_PICTURE field of a PNG block holding `size` bytes.
std::string picture_field(size_t size) {
    // The numbers in the block are big-endian: picture type 3, the length 9 of the MIME type, an
    // empty description, 16 bytes of dimensions and colours, then the data length. The string
    // lengths are given because the literals hold NUL bytes. `size` must be at least 4, the length
    // of the PNG start, or the subtraction below wraps around.
    std::string block = std::string("\0\0\0\x03", 4) + std::string("\0\0\0\x09", 4) + "image/png";
    block += std::string(4, '\0') + std::string(16, '\0');
    block += static_cast<char>(size >> 24);
    block += static_cast<char>(size >> 16);
    block += static_cast<char>(size >> 8);
    block += static_cast<char>(size);
    block += "\x89PNG" + std::string(size - 4, '\x42');
    static const char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    for (; i + 3 <= block.size(); i += 3) {
        // Three bytes make 24 bits, taken as four letters of six bits from the top down. The casts
        // matter where char is signed, as 0x89 would otherwise spread its sign over the upper
        // bits.
        uint32_t bits = (static_cast<unsigned char>(block[i]) << 16) |
                        (static_cast<unsigned char>(block[i + 1]) << 8) |
                        static_cast<unsigned char>(block[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text += ALPHABET[(bits >> shift) & 63];
    }
    // Two bytes left give three letters and one '=', one byte gives two letters and two '='. The
    // 300 KB picture makes a block of 307241 bytes, which leaves two.
    if (i < block.size()) {  // one or two bytes left
        uint32_t bits = static_cast<unsigned char>(block[i]) << 16;
        if (i + 1 < block.size()) bits |= static_cast<unsigned char>(block[i + 1]) << 8;
        text += ALPHABET[(bits >> 18) & 63];
        text += ALPHABET[(bits >> 12) & 63];
        text += i + 1 < block.size() ? ALPHABET[(bits >> 6) & 63] : '=';
        text += '=';
    }
    return "METADATA_BLOCK_PICTURE=" + text;
}

// Texts after a 300 KB picture, and a comment long enough to span pages
// itself.
const std::vector<std::string> FIELDS = {picture_field(300 * 1024), "TITLE=Late Title",
                                         "ARTIST=Late Artist", "ALBUM=Late Album",
                                         "DESCRIPTION=" + std::string(400, 'c')};

TEST_F(OggPagesTest, CommentAcrossPagesAfterAPicture) {
    struct Case {
        const char* name;
        const char* extension;
        std::string identification;
        std::string magic;
        uint64_t last_granule;
        unsigned long duration_ms;
    };
    // Vorbis divides the last granule by the stream's rate: 441441 / 44100 is 10.01 s. Opus first
    // takes off the pre-skip: 240312 - 312 = 240000, and at 48000 a second that is 5 s. The
    // extension does not settle the codec, as Opus is also read under "oga" and with no extension.
    const Case cases[] = {
        {"vorbis", "ogg", vorbis_identification(44100), "\x03vorbis", 441000 + 441, 10010},
        {"opus", "opus", opus_head(312), "OpusTags", 48000 * 5 + 312, 5000},
        {"opus named oga", "oga", opus_head(312), "OpusTags", 48000 * 5 + 312, 5000},
        {"opus without extension", nullptr, opus_head(0), "OpusTags", 48000 * 2, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 16 segments a page: the comment spans about a hundred pages.
        std::string file = ogg_stream(SERIAL, {c.identification, c.magic + vorbis_body(FIELDS)}, 16,
                                      c.last_granule);
        ASSERT_EQ(read(file, c.extension), 1);
        EXPECT_STREQ(tags.GetTitle(), "Late Title");
        EXPECT_STREQ(tags.GetArtist(), "Late Artist");
        EXPECT_STREQ(tags.GetAlbum(), "Late Album");
        EXPECT_EQ(tags.GetDurationInMilliseconds(), c.duration_ms);
        EXPECT_NE(tags.GetHasImage(), 0);
        EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_PNG);
    }
}

TEST_F(OggPagesTest, PagesOfAnotherStreamAreSkipped) {
    // 96000 / 48000 gives 2000 ms. The other stream's granule of 800000 would give far more at
    // either rate, so a mix-up shows in the duration as well as in the title.
    std::string ours = ogg_stream(
        SERIAL, {vorbis_identification(48000), "\x03vorbis" + vorbis_body({"TITLE=Ours"})}, 255,
        96000);
    std::string theirs = ogg_stream(
        SERIAL + 1, {vorbis_identification(8000), "\x03vorbis" + vorbis_body({"TITLE=Theirs"})},
        255, 800000);
    // The search starts at 4 to get past the marker of the first page.
    size_t second = ours.find("OggS", 4);
    // Their pages between our two, and their last page after ours.
    std::string file = ours.substr(0, second) + theirs + ours.substr(second) + theirs;
    ASSERT_EQ(read(file, "ogg"), 1);
    EXPECT_STREQ(tags.GetTitle(), "Ours");
    EXPECT_EQ(tags.GetDurationInMilliseconds(), 2000u);
}

TEST_F(OggPagesTest, DamagedPagesReadAsNoTag) {
    const std::string good = ogg_stream(
        SERIAL, {vorbis_identification(44100), "\x03vorbis" + vorbis_body(FIELDS)}, 16, 44100);
    // The first page holds the identification and the second starts the comment, so the third is
    // the first one that must continue a packet.
    const size_t third_page = good.find("OggS", good.find("OggS", 4) + 4);
    ASSERT_NE(third_page, std::string::npos);
    // Offsets within a page header: 4 is the version, 5 the flags, 14 the lowest byte of the
    // serial number. Clearing the flags removes the mark of a continued packet.
    std::string not_continued = good;
    not_continued[third_page + 5] = 0;
    std::string other_serial = good;
    other_serial[third_page + 14] ^= 1;  // the rest of the packet never comes
    std::string bad_version = good;
    bad_version[third_page + 4] = 1;
    std::string table_past_end = good;
    table_past_end[third_page + 26] = '\xff';
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"a page that does not continue the packet", not_continued},
        {"the packet's next page of another stream", other_serial},
        {"an unknown page version", bad_version},
        {"cut inside the comment", good.substr(0, good.size() / 2)},
        {"not Vorbis, Opus or FLAC", ogg_stream(SERIAL, {"\x01speex", "\x03vorbis"}, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.file, "ogg"), 0);
        // In the first four cases the damage comes before the title, which is stored behind the
        // picture, so nothing of the comment may be reported.
        EXPECT_STREQ(tags.GetTitle(), "");
    }
}

TEST_F(OggPagesTest, AnUnsetLastGranuleLooksFurtherBack) {
    // The last granule, 3000 at 1000 Hz, stands for 3000 ms. The page added behind it has the
    // granule with all bits set, which means that no packet ends there, and its single segment of
    // 255 bytes says the packet goes on. Taking that granule as a position would give a huge
    // duration, so the search has to go back one page.
    std::string file = ogg_stream(
        SERIAL, {vorbis_identification(1000), "\x03vorbis" + vorbis_body({"TITLE=T"})}, 255, 3000);
    // A page on which no packet ends, after the last one that does.
    file += ogg_page(1, UINT64_MAX, SERIAL, "\xff", std::string(255, 'x'));
    ASSERT_EQ(read(file, "ogg"), 1);
    EXPECT_EQ(tags.GetDurationInMilliseconds(), 3000u);
}

TEST(VorbisPictureTest, Base64AndPictureBlock) {
    std::vector<unsigned char> out;
    const std::string text = "aGVsbG8=";
    base64_decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");

    // The MIME type is written "image/JPEG" to show that case does not matter. The fields before
    // the data take 8 + 10 + 4 + 16 + 4 = 42 bytes, so the data starts at 42 of 46.
    std::string block = std::string("\0\0\0\x03\0\0\0\x0a", 8) + "image/JPEG" + le32(0) +
                        std::string(16, '\0') + std::string("\0\0\0\x04", 4) + "\xff\xd8\xff\xe0";
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    FlacPicture picture{};
    ASSERT_TRUE(parse_flac_picture(bytes, block.size(), &picture));
    EXPECT_EQ(picture.image_type, TAG_IMAGE_JPEG);
    EXPECT_EQ(picture.data_at, block.size() - 4);
    EXPECT_EQ(picture.data_size, 4u);
    // Sizes 0 to 41 cut the block somewhere in the fields before the data, and the parser has to
    // refuse them without filling in a picture.
    for (size_t size = 0; size < block.size() - 4; ++size)
        EXPECT_FALSE(parse_flac_picture(bytes, size, &picture)) << size;
    // 18 bytes reach just to the end of the MIME type, which is enough to tell the picture's type
    // before the rest of the block is there.
    EXPECT_EQ(flac_picture_type(bytes, 18), TAG_IMAGE_JPEG);
}

}  // namespace
