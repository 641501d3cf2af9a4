// Pictures in APE tags: "Apic" and "Cover Art (front)" items, their types and
// the temporary picture files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/tags/ape_fixtures.h"

namespace {

const std::string AUDIO(64, 'a');
// The zero byte inside the body shows whether the picture is copied by its length; handled as text
// it would end at "body". The explicit lengths keep that zero in the string.
const std::string JPEG_DATA = std::string("\xFF\xD8\xFF\xE0", 4) + std::string("body\0more", 9);
const std::string PNG_DATA = std::string("\x89PNG\r\n\x1A\n", 8) + std::string("png\0body", 8);

// The body of an ID3v2 APIC frame: encoding, MIME type, picture type,
// description, data.
std::string apic_value(const std::string& mime, const std::string& description,
                       const std::string& data) {
    // The leading 0 is the encoding byte for single-byte text and '\3' is the picture type for a
    // front cover. Starting from a std::string makes each + append, rather than add characters as
    // numbers.
    return std::string(1, '\0') + mime + '\0' + '\3' + description + '\0' + data;
}

// This layout has no field for the picture's type, so only the name or the data could tell it.
std::string cover_art_value(const std::string& name, const std::string& data) {
    return name + '\0' + data;
}

class ApePictureTest : public ApeTest {
  protected:
    // Reads a file whose tag holds `items`, writing pictures when `write`.
    int read_items(const std::vector<std::string>& items, bool write) {
        // Set before the read, because the picture files are written while the tag is being read.
        tags.SetProcessImage(write);
        return read(AUDIO + ape_tag(items));
    }
    bool picture_file_exists(long type) { return picture_file(type).has_value(); }
};

// The title stands behind the picture, so it also shows that the walk goes on at the right byte
// after a large binary value.
TEST_F(ApePictureTest, CoverArtIsWrittenExactly) {
    ASSERT_EQ(read_items({ape_item("Cover Art (front)", cover_art_value("cover.jpg", JPEG_DATA)),
                          ape_item("Title", "After")},
                         true),
              1);
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_JPEG);
    EXPECT_EQ(tags.GetHasImage(), 1);
    EXPECT_EQ(picture_file(TAG_IMAGE_JPEG), JPEG_DATA);
    EXPECT_STREQ(tags.GetTitle(), "After");
}

TEST_F(ApePictureTest, NothingIsWrittenUnlessAsked) {
    ASSERT_EQ(read_items({ape_item("Cover Art (front)", cover_art_value("c.jpg", JPEG_DATA)),
                          ape_item("Apic", apic_value("image/png", "", PNG_DATA))},
                         false),
              1);
    // The later item sets the type, so the PNG replaces the JPEG. The image flag is 1 for two
    // pictures: it is not a count.
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_PNG);
    EXPECT_EQ(tags.GetHasImage(), 1);
    EXPECT_FALSE(picture_file_exists(TAG_IMAGE_JPEG));
    EXPECT_FALSE(picture_file_exists(TAG_IMAGE_PNG));
}

// The names do not decide: "x" has no extension and is still a JPEG. FF D8 alone is enough for
// one, a single FF is not. In the last two rows there is no zero byte to end the name, so there is
// no data to look at.
TEST_F(ApePictureTest, CoverArtIsTypedByItsFirstBytes) {
    struct Case {
        const char* name;
        std::string value;
        long type;
    };
    const Case cases[] = {
        {"JPEG", cover_art_value("x", JPEG_DATA), TAG_IMAGE_JPEG},
        {"PNG", cover_art_value("x.png", PNG_DATA), TAG_IMAGE_PNG},
        {"JPEG of two bytes", cover_art_value("", "\xFF\xD8"), TAG_IMAGE_JPEG},
        {"GIF", cover_art_value("x.gif", "GIF89a"), TAG_IMAGE_NONE},
        {"one byte after the name", cover_art_value("x", "\xFF"), TAG_IMAGE_NONE},
        {"nothing after the name", cover_art_value("x", ""), TAG_IMAGE_NONE},
        {"name without its zero byte", "cover.jpg", TAG_IMAGE_NONE},
        {"empty value", "", TAG_IMAGE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is 1 even without a usable picture, since the tag itself is sound.
        ASSERT_EQ(read_items({ape_item("Cover Art (front)", c.value)}, false), 1);
        EXPECT_EQ(tags.GetImageType(), c.type);
        EXPECT_EQ(tags.GetHasImage(), c.type != TAG_IMAGE_NONE ? 1 : 0);
    }
}

TEST_F(ApePictureTest, ApicIsWrittenExactly) {
    ASSERT_EQ(read_items({ape_item("Apic", apic_value("image/png", "Front", PNG_DATA))}, true), 1);
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_PNG);
    EXPECT_EQ(picture_file(TAG_IMAGE_PNG), PNG_DATA);
}

// The data is the same JPEG in each row, yet "image/png" yields a PNG: here the MIME text decides,
// not the bytes. Case is ignored and "image/" may be left out.
TEST_F(ApePictureTest, ApicIsTypedByItsMimeType) {
    struct Case {
        const char* mime;
        long type;
    };
    const Case cases[] = {
        {"image/jpeg", TAG_IMAGE_JPEG}, {"IMAGE/JPG", TAG_IMAGE_JPEG}, {"jpeg", TAG_IMAGE_JPEG},
        {"jpg", TAG_IMAGE_JPEG},        {"image/png", TAG_IMAGE_PNG},  {"PNG", TAG_IMAGE_PNG},
        {"image/gif", TAG_IMAGE_NONE},  {"", TAG_IMAGE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        ASSERT_EQ(read_items({ape_item("Apic", apic_value(c.mime, "d", JPEG_DATA))}, false), 1);
        EXPECT_EQ(tags.GetImageType(), c.type);
        EXPECT_EQ(tags.GetHasImage(), c.type != TAG_IMAGE_NONE ? 1 : 0);
    }
}

TEST_F(ApePictureTest, DamagedApicHoldsNoPicture) {
    struct Case {
        const char* name;
        std::string value;
    };
    // Each row ends one field later than the one before. The explicit lengths count the leading
    // zero byte, so "\0image/png" is 1 + 9 = 10 bytes.
    const Case cases[] = {
        {"empty", ""},
        {"MIME type without its zero byte", std::string("\0image/png", 10)},
        {"no picture type", std::string("\0image/png\0", 11)},
        {"description without its zero byte", std::string("\0image/png\0\3desc", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item's own length tells where the next item starts, so a broken picture inside it
        // does not cost the title.
        ASSERT_EQ(read_items({ape_item("Apic", c.value), ape_item("Title", "After")}, true), 1);
        EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_NONE);
        EXPECT_EQ(tags.GetHasImage(), 0);
        EXPECT_FALSE(picture_file_exists(TAG_IMAGE_PNG));
        EXPECT_STREQ(tags.GetTitle(), "After");
    }

    // A picture of no bytes is still a picture.
    ASSERT_EQ(read_items({ape_item("Apic", apic_value("image/png", "", ""))}, true), 1);
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_PNG);
    EXPECT_TRUE(picture_file_exists(TAG_IMAGE_PNG));
    // picture_file returns an optional, so an empty file compares equal to "" while a missing one
    // would not.
    EXPECT_EQ(picture_file(TAG_IMAGE_PNG), "");
}

// A later picture replaces the type only when its own type is known. The GIF comes last with
// writing switched on, and both the type and the JPEG file must survive it.
TEST_F(ApePictureTest, UnknownApicDoesNotOverwriteTheKnownPicture) {
    ASSERT_EQ(read_items({ape_item("Cover Art (front)", cover_art_value("c.jpg", JPEG_DATA)),
                          ape_item("Apic", apic_value("image/gif", "", "GIF89a"))},
                         true),
              1);
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_JPEG);
    EXPECT_EQ(picture_file(TAG_IMAGE_JPEG), JPEG_DATA);
}

}  // namespace
