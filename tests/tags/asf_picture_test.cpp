// "WM/Picture" descriptors: which MIME types count as a picture, and which
// bytes reach the temporary picture file.

#include <string>
#include <vector>

#include "tests/tags/asf_fixture.h"

namespace {

using namespace asf_builder;

const std::string JPEG("\xFF\xD8\xFF\xE0 jpeg body \xFF\xD9", 16);
const std::string PNG("\x89PNG\r\n\x1a\n png body", 17);

// A file whose title makes the tag count, with `pictures` after the title.
std::string with_pictures(const std::vector<Descriptor>& pictures) {
    return file({content_description("Title", ""), extended_content(pictures)});
}

// The same processor reads every case in turn, so "image/gif" straight after a PNG must bring the
// picture flag and type back to none. The read still returns 1 there, because the title alone
// makes a tag.
TEST_F(AsfTagsTest, MimeTypeChoosesThePicture) {
    struct Case {
        const char* mime;
        long type;
    };
    const Case cases[] = {
        {"image/JPEG", TAG_IMAGE_JPEG}, {"image/jpg", TAG_IMAGE_JPEG}, {"jpeg", TAG_IMAGE_JPEG},
        {"JPG", TAG_IMAGE_JPEG},        {"image/png", TAG_IMAGE_PNG},  {"PNG", TAG_IMAGE_PNG},
        {"image/gif", TAG_IMAGE_NONE},  {"", TAG_IMAGE_NONE},
    };
    tags.SetProcessImage(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        const std::string& data = c.type == TAG_IMAGE_PNG ? PNG : JPEG;
        ASSERT_EQ(read(with_pictures({picture(c.mime, data)})), 1);
        EXPECT_EQ(tags.GetHasImage(), c.type == TAG_IMAGE_NONE ? 0 : 1);
        EXPECT_EQ(tags.GetImageType(), c.type);
        // Only recognised types are looked up on disk, as earlier rounds have already written
        // picture files.
        if (c.type != TAG_IMAGE_NONE) {
            EXPECT_EQ(picture_file(c.type), data);
        }
    }
    EXPECT_STREQ(tags.GetTitle(), "Title");
}

// SetProcessImage is not called, so the picture is noticed but no file appears; SetUp has removed
// leftovers that would spoil the check.
TEST_F(AsfTagsTest, PictureIsWrittenOnlyWhenAsked) {
    ASSERT_EQ(read(with_pictures({picture("image/jpeg", JPEG)})), 1);
    EXPECT_EQ(tags.GetHasImage(), 1);
    EXPECT_EQ(picture_file(TAG_IMAGE_JPEG), std::nullopt);
}

TEST_F(AsfTagsTest, PictureBytesMustLieInsideTheValue) {
    struct Case {
        const char* name;
        Descriptor picture;
    };
    // The full value takes 45 bytes: type 1, length 4, MIME type 22, empty description 2, picture
    // 16. A length of 45 leaves no room for the fixed fields. A length of 30 puts the picture at
    // offset 15, so the texts get bytes 5 to 14, which spell just "image". In the fixed-field
    // case, 10 bytes less 6 gives offset 4, inside the length itself.
    const Case cases[] = {
        {"length equal to the value", picture("image/jpeg", JPEG, "", 4 + 1 + 22 + 2 + 16)},
        {"length of 4 GiB", picture("image/jpeg", JPEG, "cover", 0xffffffff)},
        {"value too short for the length", {utf16("WM/Picture"), 1, "\x03\x01"}},
        {"length reaching into the fixed fields",
         {utf16("WM/Picture"), 1, "\x03" + le(6, 4) + "abcde"}},
        {"MIME type cut by the picture bytes", picture("image/jpeg", JPEG, "", 16 + 2 + 12)},
    };
    tags.SetProcessImage(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(with_pictures({c.picture, text("WM/Year", "2001")})), 1);
        EXPECT_EQ(tags.GetHasImage(), 0);
        EXPECT_EQ(picture_file(TAG_IMAGE_JPEG), std::nullopt);
        // The year follows the bad picture, so finding it shows that the reader went on at the
        // right place.
        EXPECT_STREQ(tags.GetYear(), "2001");
    }
}

TEST_F(AsfTagsTest, PictureWithoutTerminatorsEndsAtThePictureBytes) {
    // No terminator after the MIME type: the texts end where the picture's
    // D bytes begin, and those are what is written.
    Descriptor cover{utf16("WM/Picture"), 1,
                     "\x03" + le(PNG.size(), 4) + utf16("png", false) + PNG};
    tags.SetProcessImage(true);
    ASSERT_EQ(read(with_pictures({cover})), 1);
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_PNG);
    EXPECT_EQ(picture_file(TAG_IMAGE_PNG), PNG);
}

// The second picture's MIME type is not recognised, so it must change neither the type nor the
// file left by the first.
TEST_F(AsfTagsTest, AnIgnoredPictureDoesNotOverwriteAnEarlierOne) {
    tags.SetProcessImage(true);
    ASSERT_EQ(read(with_pictures({picture("image/jpeg", JPEG), picture("image/gif", "GIF89a..")})),
              1);
    EXPECT_EQ(tags.GetImageType(), TAG_IMAGE_JPEG);
    EXPECT_EQ(picture_file(TAG_IMAGE_JPEG), JPEG);
}

}  // namespace
