// FLAC beyond its comment: an ID3v2 tag written in front of "fLaC" (stepped
// over by its size; its texts used when the comment gives none) and the
// PICTURE blocks (the front cover preferred, found without reading it).

#include <gtest/gtest.h>

#include <string>

#include "library/library_text.h"
#include "tags/generic_parse.h"
#include "tags/tag_processor.h"
#include "tests/support/byte_strings.h"
#include "tests/tags/id3_fixtures.h"
#include "tests/tags/tag_fixtures.h"
#include "tests/tags/vorbis_fixtures.h"

namespace {

// An ID3v2.4 tag with the footer flag and its footer.
std::string id3v2_tag_with_footer(const std::string& frames) {
    std::string tag = id3v2_tag(frames);
    // The footer exists only from version 2.4 on, so the major version byte is set along with the
    // footer bit in the flags byte.
    tag[3] = '\x04';
    tag[5] = '\x10';
    // The footer is a copy of the ten header bytes with its own identifier, so it must be taken
    // after the version and flags are changed. The size counts neither header nor footer, which
    // means a reader has to step over 20 bytes more than the size says.
    std::string footer = tag.substr(0, 10);
    footer.replace(0, 3, "3DI");
    return tag + footer;
}

// A PICTURE block body of picture `type` with `mime` and `data`.
std::string picture(uint32_t type, const std::string& mime, const std::string& data,
                    const std::string& description = "cover") {
    // Numbers are big-endian, and each text or data run follows its own length. The tests below
    // patch these lengths by offset, so the order and widths here must not change.
    return be32(type) + be32(static_cast<uint32_t>(mime.size())) + mime +
           be32(static_cast<uint32_t>(description.size())) + description + be32(300) + be32(300) +
           be32(24) + be32(0) + be32(static_cast<uint32_t>(data.size())) + data;
}

class FlacReaderTest : public ::testing::Test {
  protected:
    // The result tells whether texts were found, not whether info was touched: duration and
    // picture flags can be filled in when it is 0. Since info is shared by the reads of one test,
    // it has to be reset between them.
    int read(const std::string& bytes) {
        BytesStream stream(bytes);
        return LiravaTAG::read_stream(stream.get(), "song.flac", "flac", &info);
    }
    ScopedTextPool pool;
    _obj_info info{};
};

TEST_F(FlacReaderTest, TheLeadingId3TagIsSteppedOverAndUsedOnlyWithoutAComment) {
    const std::string id3 =
        id3v2_tag(id3v2_text_frame("TIT2", "Id3 Title") + id3v2_text_frame("TPE1", "Id3 Artist"));
    const std::string comment = flac_block(0x04, vorbis_body({"TITLE=Vorbis Title"}));
    // The top bit of a block's first byte marks the last block and the rest is its type: 0x81 is a
    // final padding block, 0x04 a comment with more to follow, 0x84 a final comment.
    const std::string padding = flac_block(0x81, std::string(32, '\0'));
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        const char* title;
        const char* artist;
    };
    // The two sources are not merged field by field. Once the comment gives a title, the artist
    // stays empty although the ID3 tag has one; a comment with only an unknown key counts as
    // giving nothing, so both ID3 texts are used.
    const Case cases[] = {
        {"comment wins", id3 + flac_file(44100, 441000, {comment, padding}), 1, "Vorbis Title", ""},
        {"no comment block", id3 + flac_file(44100, 441000, {padding}), 1, "Id3 Title",
         "Id3 Artist"},
        {"a comment that names nothing",
         id3 + flac_file(44100, 441000, {flac_block(0x84, vorbis_body({"OTHER=x"}))}), 1,
         "Id3 Title", "Id3 Artist"},
        {"a tag with a footer",
         id3v2_tag_with_footer(id3v2_text_frame("TIT2", "Footer")) +
             flac_file(44100, 441000, {padding}),
         1, "Footer", nullptr},
        {"no tag, no comment", flac_file(44100, 441000, {padding}), 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info = _obj_info{};
        EXPECT_EQ(read(c.bytes), c.result);
        // 441000 samples at 44100 per second make 10000 ms, and this holds even in the case whose
        // result is 0.
        EXPECT_EQ(info.duration, 10000u);
        EXPECT_STREQ(info.title, c.title);
        EXPECT_STREQ(info.artist, c.artist);
    }
}

TEST_F(FlacReaderTest, ALeadingTagOfTheWrongSizeFindsNoFlac) {
    const std::string frames = id3v2_text_frame("TIT2", "Id3 Title");
    // Sizes 0 and 5 end inside the frames, while 500 and 0x0fffffff, the most that four seven-bit
    // bytes can hold, go past them. In no case does "fLaC" stand where the size leads, and the
    // reader does not search for it, so even the duration stays 0.
    for (uint32_t claimed : {0u, 5u, 500u, 0x0fffffffu}) {
        SCOPED_TRACE(claimed);
        info = _obj_info{};
        EXPECT_EQ(read(id3v2_tag_claiming(claimed, frames) +
                       flac_file(44100, 441000, {flac_block(0x84, vorbis_body({"TITLE=x"}))})),
                  0);
        EXPECT_EQ(info.duration, 0u);
    }
}

// The picture the tag processor chose in `bytes`, with its bytes.
struct Chosen {
    // The defaults describe no picture, so a case that finds none can be compared with the same
    // expectations as the others.
    bool found = false;
    long type = TAG_IMAGE_NONE;
    std::string data;
    long has_image = 0;
};

Chosen choose(const std::string& bytes) {
    BytesStream stream(bytes);
    TagProcessor tags;
    Chosen chosen;
    tags.SetInputStream(stream.get(), "flac");
    chosen.has_image = tags.GetHasImage();
    TagPictureLocation location;
    // This yields only the picture's place and type. The bytes are read afterwards from the same
    // stream, which therefore has to outlive the processor's work, and location is used only on
    // success.
    chosen.found = tags.GetPictureLocation(&location);
    if (chosen.found) {
        chosen.type = location.type;
        std::vector<unsigned char> data;
        EXPECT_TRUE(TagProcessor::ReadPictureBytes(stream.get(), location, &data));
        chosen.data.assign(data.begin(), data.end());
    }
    return chosen;
}

TEST(FlacPictures, TheFrontCoverIsChosenAndDamagedBlocksAreSkipped) {
    const std::string comment = flac_block(0x04, vorbis_body({"TITLE=x"}));
    auto file = [&](std::vector<std::string> pictures) {
        std::vector<std::string> blocks;
        for (const std::string& p : pictures) blocks.push_back(flac_block(0x06, p));
        blocks.push_back(comment);
        // The comment goes last here, so the copy in the list gets the last-block bit, 0x04
        // becoming 0x84. The original stays unchanged for the case that puts it first.
        blocks.back()[0] = '\x84';
        return flac_file(44100, 441000, blocks);
    };
    std::string past_block = picture(3, "image/jpeg", "JPEG");
    // The body ends with a four-byte length and the four bytes of JPEG, so the length starts 8
    // from the end. The comment block follows in the file, so a fifth byte could be read: the
    // limit has to be the block, not the end of the stream.
    past_block.replace(past_block.size() - 8, 4, be32(5));  // data length 5 of 4 bytes
    std::string long_mime = picture(3, "image/jpeg", "JPEG");
    // The MIME length follows the four-byte type. A value this large would overflow a signed
    // 32-bit sum if it were added to an offset before being checked.
    long_mime.replace(4, 4, be32(0x7fffffff));
    std::string long_description = picture(3, "image/jpeg", "JPEG");
    // Offset 18 is 4 for the type, 4 for the MIME length and 10 for "image/jpeg".
    long_description.replace(18, 4, be32(0x7fffffff));
    struct Case {
        const char* name;
        std::string bytes;
        long type;
        const char* data;
    };
    // Picture type 3 is the front cover: the first one wins over any other type, and without one
    // the first usable picture is kept. MIME types match in either case, and image/jpg counts as
    // JPEG. The twelve-byte block fails because the fixed fields alone take eight times four, 32
    // bytes.
    const Case cases[] = {
        {"front cover after another",
         file({picture(4, "image/png", "BACK"), picture(3, "image/jpeg", "FRONT")}), TAG_IMAGE_JPEG,
         "FRONT"},
        {"the first when none is the front",
         file({picture(0, "image/jpg", "FIRST"), picture(8, "image/png", "SECOND")}),
         TAG_IMAGE_JPEG, "FIRST"},
        {"the first front cover",
         file({picture(3, "image/png", "ONE"), picture(3, "image/jpeg", "TWO")}), TAG_IMAGE_PNG,
         "ONE"},
        {"after the comment",
         flac_file(44100, 441000, {comment, flac_block(0x86, picture(3, "IMAGE/PNG", "LAST"))}),
         TAG_IMAGE_PNG, "LAST"},
        {"a type no loader decodes", file({picture(3, "image/gif", "GIF")}), TAG_IMAGE_NONE,
         nullptr},
        {"data past the block", file({past_block}), TAG_IMAGE_NONE, nullptr},
        {"a MIME type past the block", file({long_mime}), TAG_IMAGE_NONE, nullptr},
        {"a description past the block", file({long_description}), TAG_IMAGE_NONE, nullptr},
        {"a block too short", file({std::string(12, '\0')}), TAG_IMAGE_NONE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chosen chosen = choose(c.bytes);
        EXPECT_EQ(chosen.found, c.data != nullptr);
        // GetHasImage is asked before the location, and both must agree, so a damaged or
        // undecodable picture is not announced either.
        EXPECT_EQ(chosen.has_image != 0, c.data != nullptr);
        EXPECT_EQ(chosen.type, c.type);
        EXPECT_EQ(chosen.data, c.data ? c.data : "");
    }
}

TEST_F(FlacReaderTest, APictureIsNotedAtScanTimeEvenWithoutAComment) {
    const std::string block = flac_block(0x86, picture(3, "image/jpeg", "JPEG"));
    EXPECT_EQ(read(flac_file(44100, 441000, {flac_block(0x04, vorbis_body({"TITLE=x"})), block})),
              1);
    EXPECT_TRUE(info.flags & SONG_ART_TAG);
    // Without this reset, the flag left by the first read would satisfy the second check by
    // itself.
    info = _obj_info{};
    // The only block after the stream information is the picture, so there are no texts and the
    // result is 0, yet the flag and duration are still stored.
    EXPECT_EQ(read(flac_file(44100, 441000, {block})), 0);
    EXPECT_TRUE(info.flags & SONG_ART_TAG);
    EXPECT_EQ(info.duration, 10000u);
}

}  // namespace
