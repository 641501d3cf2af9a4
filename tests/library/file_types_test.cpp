/*
 * Checks the table that maps file extensions to codecs: how ids are hashed, which names are
 * refused, how lookups match and how a codec directory fills it. The directory tests write library
 * names into a temporary root, point CASCADE_ROOT at it, call add_codec_libraries and read the
 * resulting entries. CASCADE_ROOT belongs to the whole process, so each of them unsets it before
 * the temporary root goes away.
 */
#include "library/file_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The hash is h * 65599 + byte, cut to its low 12 bits. For MP3 (bytes 77, 80, 51), modulo 4096,
// where 65599 is 63: 77 * 63 + 80 gives 835, and 835 * 63 + 51 gives 3504.
TEST(FileTypesTest, ExtensionIdIsTheTwelveBitHashOfTheCodecName) {
    struct Case {
        const char* name;
        unsigned long id;
    } cases[] = {{"MP3", 3504}, {"FLAC", 3784}, {"WAVPACK", 1381}, {"SHORTEN", 933}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(LiravaFileTypes::extension_id(c.name), c.id) << c.name;
    // Bytes of 0x80 and above count as negative values.
    uint32_t h = 0;
    // 0xE9 counts as -23 here, giving the id 2014; read as 233 it would give 2526.
    for (signed char c : std::string("\xE9t\xE9")) h = h * 65599u + static_cast<uint32_t>(c);
    EXPECT_EQ(LiravaFileTypes::extension_id("\xE9t\xE9"), h & 0xfff);
}

// An extension may have up to 9 characters and a codec name up to 14; a refused pair leaves no
// entry.
TEST(FileTypesTest, AddCodecRefusesOverlongNamesAndKeepsOrder) {
    LiravaFileTypes types;
    testing::internal::CaptureStdout();
    types.add_codec("MP3", "mp3");
    types.add_codec("OGG", "abcdefghij");       // 10 characters
    types.add_codec("ABCDEFGHIJKLMNO", "xyz");  // 15 characters
    types.add_codec("ABCDEFGHIJKLMN", "abcdefghi");
    // Differs from the first entry only in the case of its extension, and is still kept as an
    // entry of its own.
    types.add_codec("MP3", "MP3");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Invalid extension (too long) abcdefghij\n"), std::string::npos);
    EXPECT_NE(out.find("Invalid codec name (too long) ABCDEFGHIJKLMNO\n"), std::string::npos);

    ASSERT_NE(types.first(), nullptr);
    EXPECT_STREQ(types.first()->extension, "mp3");
    EXPECT_EQ(types.first()->id, 3504);
    EXPECT_STREQ(types.first()->next->codec, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(types.first()->next->next->extension, "MP3");
    EXPECT_EQ(types.first()->next->next->next, nullptr);

    // Lookups ignore case and take the first match.
    EXPECT_EQ(types.get_extension_info("Mp3"), types.first());
    EXPECT_EQ(types.get_extension_info("ogg"), nullptr);
    // The first entry with this id has the extension mp3, so the first match yields its codec
    // name, not its extension.
    EXPECT_STREQ(types.get_extension_by_id(3504), "MP3");
    EXPECT_EQ(types.get_extension_by_id(1), nullptr);
}

TEST(FileTypesTest, CodecDirectoryGivesOneEntryPerLibraryAndTheStreamEntry) {
    TempDir root;
    for (const char* name : {"libCascadeAudioCodecFLAC.so", "libCascadeAudioCodecSHORTEN.so.1",
                             "libCascadeAudioCodecWAVPACK", "README"})
        root.write_file(std::string("etc/cascade/codecs/") + name, "");
    setenv("CASCADE_ROOT", root.path().c_str(), 1);
    LiravaFileTypes types;
    testing::internal::CaptureStdout();
    types.add_codec_libraries();
    std::string out = testing::internal::GetCapturedStdout();
    unsetenv("CASCADE_ROOT");
    EXPECT_NE(out.find("Adding codec FLAC (.flac) to table\n"), std::string::npos) << out;
    std::string table;
    for (_file_types* t = types.first(); t; t = t->next)
        table += std::string(t->extension) + "=" + t->codec + " ";
    // A library counts with .so, .so.1 or no suffix, and README gives nothing. The _http_ entry
    // comes last, though no MP3 library is there.
    EXPECT_EQ(table, "flac=FLAC shn=SHORTEN wv=WAVPACK _http_=MP3 ");
}

TEST(FileTypesTest, AiffAndM4aLibrariesPlayTheirOtherExtensionsToo) {
    TempDir root;
    for (const char* name : {"libCascadeAudioCodecAIFF.so", "libCascadeAudioCodecM4A.so"})
        root.write_file(std::string("etc/cascade/codecs/") + name, "");
    setenv("CASCADE_ROOT", root.path().c_str(), 1);
    LiravaFileTypes types;
    testing::internal::CaptureStdout();
    types.add_codec_libraries();
    testing::internal::GetCapturedStdout();
    unsetenv("CASCADE_ROOT");
    for (const char* extension : {"aiff", "aif", "AIFC"}) {
        ASSERT_NE(types.get_extension_info(extension), nullptr) << extension;
        EXPECT_STREQ(types.get_extension_info(extension)->codec, "AIFF");
    }
    for (const char* extension : {"m4a", "m4b"}) {
        ASSERT_NE(types.get_extension_info(extension), nullptr) << extension;
        EXPECT_STREQ(types.get_extension_info(extension)->codec, "M4A");
    }
}

TEST(FileTypesTest, OnlyTheFirstTwentyFiveLibrariesAreUsed) {
    TempDir root;
    // The names run from C100 to C129 at equal width, so name order is number order and the cut
    // falls after C124.
    for (int i = 0; i < 30; ++i)
        root.write_file(
            "etc/cascade/codecs/libCascadeAudioCodecC" + std::to_string(100 + i) + ".so", "");
    setenv("CASCADE_ROOT", root.path().c_str(), 1);
    LiravaFileTypes types;
    testing::internal::CaptureStdout();
    types.add_codec_libraries();
    testing::internal::GetCapturedStdout();
    unsetenv("CASCADE_ROOT");
    int count = 0;
    for (_file_types* t = types.first(); t; t = t->next) ++count;
    // 25 libraries and the _http_ entry.
    EXPECT_EQ(count, 26);
    EXPECT_NE(types.get_extension_info("c124"), nullptr);
    EXPECT_EQ(types.get_extension_info("c125"), nullptr);
}

}  // namespace
