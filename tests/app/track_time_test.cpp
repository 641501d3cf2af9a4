// Time texts, the track time, the M3U export and the line reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/lirava.h"
#include "library/library_text.h"
#include "library/queue_owner.h"
#include "tests/support/temp_dir.h"

namespace {

// Times are cut to whole seconds, not rounded: 75500 ms is 75.5 s and gives 01:15. Hours appear
// from 100 minutes on, so 5999999 ms is still 99:59, while 6123000 ms, or 6123 s, becomes 1 hour,
// 42 minutes and 3 seconds.
TEST(TimeTextTest, MinutesUpToNinetyNineThenHours) {
    struct Case {
        unsigned long ms;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {75500, "01:15"},   {59999, "00:59"},      {4530000, "75:30"},
        {4500000, "75:00"},    {5999999, "99:59"}, {6000000, "01:40:00"}, {6123000, "01:42:03"},
        {7200000, "02:00:00"}, {1800000, "30:00"}, {6005000, "01:40:05"}, {360000000, "100:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(time_text(c.ms), c.text) << c.ms;
}

TEST(TrackTimeTest, ElapsedSlashDurationFromTheFirstSong) {
    LiravaApp app;
    // Before any song there is no duration to show, so the part after the slash stays empty.
    EXPECT_EQ(app.track_time().str(), "00:00 / ");
    _obj_info song{};
    app.d_now_playing.start(song, "MP3", 7200000, 0);
    app.update_track_time(1800000);
    // The two sides choose their form separately: the elapsed half hour has no hours, the two-hour
    // duration does.
    EXPECT_EQ(app.track_time().str(), "30:00 / 02:00:00");
    app.update_track_time(6005000);
    EXPECT_EQ(app.track_time().str(), "01:40:05 / 02:00:00");
    app.d_now_playing.clear();
    EXPECT_EQ(app.track_time().str(), "01:40:05 / 02:00:00") << "the last song's time stays";
    app.d_now_playing.start(song, "MP3", 0, 0);
    // Starting a song sets the elapsed time back to zero, and a duration of 0 prints as 00:00
    // instead of the empty text seen before the first song.
    EXPECT_EQ(app.track_time().str(), "00:00 / 00:00");
}

TEST(NowPlayingTest, ACopyOfTheRecordThatOutlivesIt) {
    // Declared first and so destroyed last, after the record whose texts come from pool_text.
    ScopedTextPool pool;
    LiravaNowPlaying now;
    EXPECT_FALSE(now.song().has_value());
    _obj_info record{};
    record.title = pool_text("Army of Me");
    record.path = nullptr;
    record.track = (3u << 16) | 7;  // three plays, track 7
    record.flags = 0x20;
    now.start(record, "FLAC", 1000, 0);
    // Changing the record after start shows that the title was copied and not merely pointed to.
    record.title = pool_text("changed by a rescan");
    std::optional<NowPlayingSong> song = now.song();
    ASSERT_TRUE(song.has_value());
    EXPECT_EQ(song->title, "Army of Me");
    EXPECT_FALSE(song->path.has_value()) << "a missing text stays missing";
    // The record's word is 3 * 65536 + 7 = 196615; the play count in the upper half is dropped and
    // only the track number remains.
    EXPECT_EQ(song->track, 7u);
    EXPECT_EQ(song->format, "FLAC");
    const _obj_info copy = song->as_record();
    EXPECT_STREQ(copy.title, "Army of Me");
    EXPECT_FALSE(copy.path);
    EXPECT_EQ(copy.flags, 0x20u);
    now.clear();
    EXPECT_FALSE(now.song().has_value());
}

// Gives the app a play queue to export. The queue is created by the queue owner, and the app only
// holds a pointer to it.
class PlaylistExportTest : public testing::Test {
  protected:
    PlaylistExportTest() {
        play = queues.add("Now Playing", QUEUE_REPEAT);
        play->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        app.d_play_q = play;
    }
    void add(const char* path, const char* artist, const char* album, const char* title,
             uint32_t duration) {
        // The record is filled in completely before add_child_node hands it to the queue.
        _obj_info* info = play->alloc_song_info(path);
        info->artist = pool_text(artist);
        info->album = pool_text(album);
        info->title = pool_text(title);
        info->duration = duration;
        play->add_child_node(info, nullptr);
    }

    LiravaApp app;
    LiravaQueueOwner queues;
    LiravaQueue* play = nullptr;
    TempDir dir;
};

TEST_F(PlaylistExportTest, WritesExtendedM3uAndNeverOverwrites) {
    std::string path = dir / "lirava_playlist.m3u";
    EXPECT_EQ(app.save_playlist_M3U(path.data()).outcome, LiravaApp::PlaylistExport::EMPTY_QUEUE);
    EXPECT_FALSE(std::filesystem::exists(path)) << "an empty play queue writes nothing";

    // The duration is in milliseconds and the playlist holds whole seconds, so 165432 becomes 165
    // in the EXTINF line.
    add("/m/a.mp3", "Abba", "Gold", "Waterloo", 165432);
    add("/m/b.flac", "Björk", "Post", "Army of Me", 0);
    LiravaApp::PlaylistExport saved = app.save_playlist_M3U(path.data());
    EXPECT_EQ(saved.outcome, LiravaApp::PlaylistExport::SAVED);
    // The canonical form resolves symbolic links, which a temporary directory's path may contain.
    EXPECT_EQ(saved.file, std::filesystem::canonical(path).string()) << "where, for the screen";
    EXPECT_EQ(read_file(path),
              "#EXTM3U\n"
              "#EXTINF:165,Abba/Gold - Waterloo\n/m/a.mp3\n"
              "#EXTINF:0,Björk/Post - Army of Me\n/m/b.flac\n");
    // The plain name is taken by now, so this call writes lirava_playlist_0.m3u and the next one
    // lirava_playlist_1.m3u: the first free number goes in before the extension.
    app.save_playlist_M3U(path.data());
    const std::string second = app.save_playlist_M3U(path.data()).file;
    EXPECT_EQ(second, std::filesystem::canonical(dir / "lirava_playlist_1.m3u").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "lirava_playlist_0.m3u"));
    EXPECT_TRUE(std::filesystem::exists(dir / "lirava_playlist_1.m3u"));
    EXPECT_EQ(read_file(dir / "lirava_playlist_1.m3u"), read_file(path));

    testing::internal::CaptureStdout();
    // The parent directory is not created on demand, so opening fails. The name then comes back
    // just as it was passed in.
    std::string unwritable = dir / "missing-dir/list.m3u";
    LiravaApp::PlaylistExport failed = app.save_playlist_M3U(unwritable.data());
    EXPECT_EQ(failed.outcome, LiravaApp::PlaylistExport::FAILED);
    EXPECT_EQ(failed.file, unwritable);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to open " + unwritable + " for saving playlist\n");
}

TEST(GetlineTest, LinesCarriageReturnsLimitsAndTheLastLine) {
    TempDir dir;
    std::string path = dir.write_file("lines", "one\r\ntwo\n\nlonger line\nlast");
    FILE* file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // Eight bytes hold seven characters and the terminator, which forces "longer line" to come in
    // two pieces.
    char buffer[8];
    EXPECT_EQ(LiravaApp::getline(file, buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "one");
    EXPECT_EQ(LiravaApp::getline(file, buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "two");
    // An empty line returns 0, which a caller must keep apart from the -1 at the end of the file.
    EXPECT_EQ(LiravaApp::getline(file, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "");
    // Seven characters fill the buffer; the rest of the line comes next.
    EXPECT_EQ(LiravaApp::getline(file, buffer, sizeof(buffer)), 7);
    EXPECT_STREQ(buffer, "longer ");
    EXPECT_EQ(LiravaApp::getline(file, buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "line");
    // -1 reports the end of the file even though the buffer holds text, so a caller has to look at
    // the buffer before it stops.
    EXPECT_EQ(LiravaApp::getline(file, buffer, sizeof(buffer)), -1);
    EXPECT_STREQ(buffer, "last") << "a last line without a newline is kept";
    // One byte has room for the terminator alone: the result is 0 and an empty text, even at the
    // end of the file.
    EXPECT_EQ(LiravaApp::getline(file, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    fclose(file);
}

}  // namespace
