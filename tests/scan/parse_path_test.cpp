// Naming songs from their paths by the file-format pattern.

#include <gtest/gtest.h>

#include <string>

#include "tests/scan/scan_fixture.h"

namespace {

// One row: a pattern, a path and the fields expected from them. Genre and year come last with null
// defaults, so rows that do not use them can leave them out.
struct PathCase {
    const char* pattern;
    const char* path;
    // Expected fields; null = still empty.
    const char* artist;
    const char* album;
    const char* title;
    uint32_t track;
    const char* genre = nullptr;
    const char* year = nullptr;
};

// Gives null a readable form, so that an empty field compares and prints like any other text.
const char* text_or_null(const char* text) {
    return text ? text : "(null)";
}

class ParsePathTest : public ScanFixture {};

// The pattern is matched against the end of the path, one component for each part between slashes,
// with the extension left off. For %a/%A/%T-%t the last three components are Artist, Album and
// 05-Title; the digits give track 5 and the text after the dash is the title. With a plain %t the
// same name stays whole as 05-Title. The row with %x shows that an unknown letter in last place
// yields the title.
TEST_F(ParsePathTest, FillsFieldsByEveryPatternForm) {
    const PathCase cases[] = {
        {"%a/%A/%T-%t", "/music/Artist/Album/05-Title.mp3", "Artist", "Album", "Title", 5},
        {"%a/%A/%t", "/music/Artist/Album/05-Title.mp3", "Artist", "Album", "05-Title", 0},
        {"%T %t", "/music/07 Song Name.ogg", nullptr, nullptr, "Song Name", 7},
        {"%a/%T - %t", "/music/Band/12 - A Song.mp3", "Band", nullptr, "A Song", 12},
        {"%T", "/music/09.mp3", nullptr, nullptr, nullptr, 9},
        {"%a/%x", "/music/Band/Whole Name.mp3", "Band", nullptr, "Whole Name", 0},
        {"%g/%y/%t", "/music/Jazz/1999/Song.mp3", nullptr, nullptr, "Song", 0, "Jazz", "1999"},
        // Only the last components of the path are matched.
        {"%t", "/a/b/c/Last.mp3", nullptr, nullptr, "Last", 0},
        // A dot in a directory name is not the extension.
        {"%a/%A/%T-%t", "/music/A.B/Album/01-T", "A.B", "Album", "T", 1},
        // A track number beyond 16 bits is no track number; the title stays.
        {"%T-%t", "/music/123456-Title.mp3", nullptr, nullptr, "Title", 0},
    };
    for (const PathCase& c : cases) {
        host.d_file_format = CascadeString(c.pattern);
        // Each case needs an empty record, since parse_path fills only fields that are still
        // empty.
        _obj_info info{};
        std::string path = c.path;
        scan.parse_path(path.data(), &info);
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
        EXPECT_STREQ(text_or_null(info.artist), text_or_null(c.artist));
        EXPECT_STREQ(text_or_null(info.album), text_or_null(c.album));
        EXPECT_STREQ(text_or_null(info.title), text_or_null(c.title));
        EXPECT_STREQ(text_or_null(info.genre), text_or_null(c.genre));
        EXPECT_STREQ(text_or_null(info.year), text_or_null(c.year));
        EXPECT_EQ(info.track, c.track);
    }
}

// After the number, the name must hold exactly the separator of the pattern. In 5a-Title the
// number 5 is read, then the letter a stands where the dash should be, so the track is kept and
// the title stays null. A sign is not a digit, so +5 gives track 0. When the name ends within or
// right after the separator, the title must be null, not an empty string.
TEST_F(ParsePathTest, MissingSeparatorSetsNoTitleAndNeverReadsPastTheToken) {
    const PathCase cases[] = {
        {"%T-%t", "/m/05 Title.mp3", nullptr, nullptr, nullptr, 5},
        {"%T-%t", "/m/Title.mp3", nullptr, nullptr, nullptr, 0},
        {"%T-%t", "/m/5a-Title.mp3", nullptr, nullptr, nullptr, 5},
        {"%T-%t", "/m/+5-Title.mp3", nullptr, nullptr, nullptr, 0},
        {"%T-%t", "/m/05-.mp3", nullptr, nullptr, nullptr, 5},
        {"%T %t", "/m/05-Title.mp3", nullptr, nullptr, nullptr, 5},
        {"%T %t", "/m/05.mp3", nullptr, nullptr, nullptr, 5},
        {"%T - %t", "/m/05.mp3", nullptr, nullptr, nullptr, 5},
        {"%T - %t", "/m/05 .mp3", nullptr, nullptr, nullptr, 5},
        {"%T - %t", "/m/05 -.mp3", nullptr, nullptr, nullptr, 5},
        {"%T - %t", "/m/05 - .mp3", nullptr, nullptr, nullptr, 5},
        {"%T - %t", "/m/05 x Title.mp3", nullptr, nullptr, nullptr, 5},
        {"%T - %t", "/m/05-Title.mp3", nullptr, nullptr, nullptr, 5},
    };
    for (const PathCase& c : cases) {
        host.d_file_format = CascadeString(c.pattern);
        _obj_info info{};
        std::string path = c.path;
        scan.parse_path(path.data(), &info);
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
        EXPECT_EQ(info.title, nullptr);
        EXPECT_EQ(info.track, c.track);
    }
}

// Artist, title and track are already set, so the path may supply only the album.
TEST_F(ParsePathTest, TagsWinOverThePath) {
    _obj_info info{};
    info.artist = pooled("Tagged Artist");
    info.title = pooled("Tagged Title");
    // The track number sits in the low 16 bits and the play count above them, which makes 458755
    // here.
    info.track = 3 | (7u << 16);  // track 3, played 7 times
    std::string path = "/music/Artist/Album/05-Title.mp3";
    scan.parse_path(path.data(), &info);
    EXPECT_STREQ(info.artist, "Tagged Artist");
    EXPECT_STREQ(info.album, "Album");
    EXPECT_STREQ(info.title, "Tagged Title");
    EXPECT_EQ(info.track, 3 | (7u << 16));

    // A play count alone does not count as a track number.
    _obj_info played{};
    played.track = 2u << 16;
    scan.parse_path(path.data(), &played);
    // The low 16 bits were zero, so track 5 is filled in while the two plays above them survive:
    // 131072 + 5 = 131077.
    EXPECT_EQ(played.track, 5 | (2u << 16));
}

// The first pattern needs three components and the path has two, so parse_path gives up before
// setting anything, even the album and title it could have matched. An empty pattern ends with the
// same message.
TEST_F(ParsePathTest, TooFewPathComponentsSetNothing) {
    // The test looks for a message on standard output, so the flag is set before the calls.
    LiravaDebug::debug_flag = 4;
    for (const char* pattern : {"%a/%A/%T-%t", ""}) {
        host.d_file_format = CascadeString(pattern);
        _obj_info info{};
        std::string path = "Album/05-Title.mp3";
        testing::internal::CaptureStdout();
        scan.parse_path(path.data(), &info);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Path doesn't have enough elements to match format\n"),
                  std::string::npos);
        EXPECT_EQ(info.album, nullptr);
        EXPECT_EQ(info.title, nullptr);
        EXPECT_EQ(info.track, 0u);
    }
}

// The comparison ignores case and accepts the extension with or without its dot. It is a plain
// test of the ending, so lac matches a.flac, and an empty extension matches any path that is not
// empty. A path no longer than the extension, such as mp3 itself, never matches.
TEST_F(ParsePathTest, CheckExtensionNeedsALongerPathEndingInTheExtension) {
    struct Case {
        const char* path;
        const char* extension;
        int result;
    } cases[] = {
        {"song.mp3", "mp3", 1},
        {"SONG.MP3", "mp3", 1},
        {"song.mp3", ".Mp3", 1},
        {"mp3", "mp3", 0},
        {"song.mp3", "flac", 0},
        {"a.flac", "lac", 1},
        {"", "", 0},
        {"x", "", 1},
    };
    for (const Case& c : cases) {
        // Both arguments are passed as writable buffers, so the literals are copied first.
        std::string path = c.path, extension = c.extension;
        EXPECT_EQ(scan.check_extension(path.data(), extension.data()), c.result)
            << c.path << " / " << c.extension;
    }
}

}  // namespace
