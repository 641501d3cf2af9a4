// Deciding whether a record is usable, and the names of numeric genres.

#include <gtest/gtest.h>

#include <string>

#include "library/library_text.h"
#include "tests/scan/scan_fixture.h"

namespace {

// Calls validate_tags directly on records, without running a scan. Most records are locals that
// belong to no queue, with their texts in the host's pool, so nothing has to be freed. Rejected
// records show up in d_num_bad_tags of the host's library queue.
class ValidateTagsTest : public ScanFixture {
  protected:
    // A record with artist, album and title, and `genre`.
    _obj_info complete(const char* genre) {
        _obj_info info{};
        info.artist = pooled("A");
        info.album = pooled("B");
        info.title = pooled("C");
        info.path = pooled("/music/A/B/C.mp3");
        info.genre = pooled(genre);
        return info;
    }
};

// Covers both spellings of a numeric genre, which have different upper limits: "(147)" gives
// SynthPop, but a bare "147" gives Other, as its last accepted number is 146. Numbers too large
// for an int also end as Other. Text that merely starts with digits, such as "80s Pop", is kept,
// while "(17)Rock" is decided by its number.
TEST_F(ValidateTagsTest, MapsNumericGenresToTheirNames) {
    struct Case {
        const char* genre;
        const char* expected;
    } cases[] = {
        {"(17)", "Rock"},
        {"17", "Rock"},
        {"(0)", "Blues"},
        {"(67)", "Psychadelic"},
        {"(79)", "Hard Rock"},
        {"(80)", "Folk"},
        {"(146)", "JPop"},
        {"(147)", "SynthPop"},
        {"146", "JPop"},
        {"147", "Other"},
        {"200", "Other"},
        {"(148)", "Other"},
        {"(", "Other"},
        {"(RX)", "Other"},
        {"(99999999999999)", "Other"},
        {"99999999999999", "Other"},
        {"(17)Rock", "Rock"},
        {"Jazz", "Jazz"},
        {"80s Pop", "80s Pop"},
        {nullptr, "Unknown"},
    };
    for (const Case& c : cases) {
        _obj_info info = complete(c.genre);
        // validate_tags takes a writable char*, so it is given a copy rather than the pooled text,
        // which other records may share.
        std::string path = info.path.str();
        EXPECT_EQ(scan.validate_tags(&info, path.data()), 1);
        EXPECT_STREQ(info.genre, c.expected) << (c.genre ? c.genre : "(missing)");
        // The name is the pooled text, shared with every other record.
        EXPECT_EQ(info.genre, pooled(c.expected));
    }
    // An unknown or missing genre never makes a record bad, so no case above was counted.
    EXPECT_EQ(host.d_root_q->d_num_bad_tags, 0);
}

TEST_F(ValidateTagsTest, GenreTableHasTheListedNamesAtTheirIndexes) {
    struct Case {
        int index;
        const char* name;
    } cases[] = {
        {0, "Blues"},         {12, "Other"},           {40, "AlternRock"}, {60, "Top 40"},
        {62, "Pop/Funk"},     {79, "Hard Rock"},       {80, "Folk"},       {123, "A capella"},
        {127, "Drum & Bass"}, {140, "Contemporary C"}, {147, "SynthPop"}};
    for (const Case& c : cases) EXPECT_STREQ(genre_name(c.index), c.name) << c.index;
    // The valid range is 0 to GENRE_COUNT - 1, and an index just outside either end gives null.
    // The loop then checks that the table has no gaps in between.
    EXPECT_EQ(genre_name(-1), nullptr);
    EXPECT_EQ(genre_name(GENRE_COUNT), nullptr);
    for (int i = 0; i < GENRE_COUNT; ++i) ASSERT_NE(genre_name(i), nullptr) << i;
}

// The host's pattern "%a/%A/%T-%t" is matched against the end of the path: "Artist" and "Album"
// come from the folders, and "03-Title" splits at the dash into track 3 and the title, without the
// extension. The pattern has no place for a genre, so that becomes "Unknown".
TEST_F(ValidateTagsTest, FillsGapsFromThePathBeforeJudging) {
    _obj_info info{};
    std::string path = "/music/Artist/Album/03-Title.mp3";
    info.path = pooled(path.c_str());
    EXPECT_EQ(scan.validate_tags(&info, path.data()), 1);
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.album, "Album");
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.genre, "Unknown");
    EXPECT_EQ(info.track, 3u);
}

// When the tags and the pattern leave a text empty, the title falls back to the file name without
// its extension, and artist and album to MISSING_TEXT. A tagged artist is kept even if the album
// beside it is a placeholder. In the Latin-1 case the single byte f6 becomes the UTF-8 pair c3 b6.
TEST_F(ValidateTagsTest, SongsMissingTextsTakeTheFileNameAndThePlaceholder) {
    struct Case {
        const char* name;
        std::string path;
        const char* artist;  // from the tags, or null
        const char* artist_after;
        const char* album_after;
        const char* title_after;
    };
    const Case cases[] = {
        // The pattern gives artist and album; the file name has no track.
        {"no separator after the track", "/music/Artist/Album/Title Only.mp3", nullptr, "Artist",
         "Album", "Title Only"},
        // A flat folder: the pattern does not fit.
        {"untagged in a flat folder", "/m/Artist - Title.mp3", nullptr, MISSING_TEXT, MISSING_TEXT,
         "Artist - Title"},
        {"an artist but no title", "/m/song.ogg", "Tagged", "Tagged", MISSING_TEXT, "song"},
        // A file name that is not UTF-8 is shown as Latin-1.
        {"Latin-1 file name", "/m/Bj\xf6rk.mp3", nullptr, MISSING_TEXT, MISSING_TEXT,
         "Bj\xc3\xb6rk"},
        {"no extension", "/m/track", nullptr, MISSING_TEXT, MISSING_TEXT, "track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _obj_info info{};
        info.path = pooled(c.path.c_str());
        // Otherwise the artist stays null, which is how a missing tag is represented.
        if (c.artist) info.artist = pooled(c.artist);
        std::string path = c.path;
        EXPECT_EQ(scan.validate_tags(&info, path.data()), 1);
        EXPECT_STREQ(info.artist, c.artist_after);
        EXPECT_STREQ(info.album, c.album_after);
        EXPECT_STREQ(info.title, c.title_after);
        EXPECT_STREQ(info.genre, "Unknown");
    }
    // Records completed with placeholders count as usable.
    EXPECT_EQ(host.d_root_q->d_num_bad_tags, 0);
}

TEST_F(ValidateTagsTest, RecordsWithoutAPathAreDroppedAndCounted) {
    // Raises the debug level so that the "Ignoring song" line is printed; the fixture's destructor
    // restores the old level.
    LiravaDebug::debug_flag = 7;
    std::string path = "/music/Artist/Album/Title.mp3";
    _obj_info pathless = complete("Jazz");
    // Every other text is present, so the missing path alone causes the rejection. The message can
    // still name the song because it uses the path passed as the second argument.
    pathless.path = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(scan.validate_tags(&pathless, path.data()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Ignoring song " + path + " because of bad meta data\n"), std::string::npos);
    EXPECT_EQ(host.d_root_q->d_num_bad_tags, 1);

    // A record of the once queue is counted in the library's count too.
    _obj_info* once_record = host.d_once_q->alloc_song_info(path.c_str());
    ASSERT_NE(once_record, nullptr);
    once_record->path = nullptr;
    // Captured only to keep the message out of the test's own output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(scan.validate_tags(once_record, path.data()), 0);
    testing::internal::GetCapturedStdout();
    // One from the local record above and one from this record.
    EXPECT_EQ(host.d_root_q->d_num_bad_tags, 2);
    EXPECT_EQ(host.d_once_q->d_num_bad_tags, 0);
}

}  // namespace
