/*
 * Runs the application's settings code against a store in a temporary directory, and checks both
 * the fields it fills and the keys it leaves behind. Most tests seed the section or leave it
 * empty, call read_settings, then look at the app, the root queue's menus or the file type table,
 * and several reopen the section to see what was stored. The fixture points both environment
 * variables at its directories before it builds the app, and creates the two queues before the
 * menu setup fills the root one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/lirava.h"
#include "tests/support/temp_dir.h"

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("CASCADE_HOME", home.path().c_str(), 1);
        // Empty files are enough here, because the codec and its extensions follow from the
        // library's name: these two give the mp3, ogg and oga entries that head the table in the
        // first test.
        root.write_file("etc/cascade/codecs/libCascadeAudioCodecMP3.so", "");
        root.write_file("etc/cascade/codecs/libCascadeAudioCodecOGG.so", "");
        setenv("CASCADE_ROOT", root.path().c_str(), 1);
        app = std::make_unique<LiravaApp>();
        // The fixture owns both queues through the app's raw pointers, so each SetUp needs a
        // TearDown before the next one or the old queues leak.
        app->d_root_q = new LiravaQueue("Music Library", QUEUE_REPEAT);
        app->d_play_q = new LiravaQueue("Now Playing", QUEUE_REPEAT);
    }
    // The queues are reached through the app, so they have to be deleted before it is reset.
    // Unsetting the variables keeps later tests from seeing directories that are gone by then.
    void TearDown() override {
        delete app->d_root_q;
        delete app->d_play_q;
        app.reset();
        unsetenv("CASCADE_HOME");
        unsetenv("CASCADE_ROOT");
    }

    // Runs the start-up read and the menu setup, returning what was printed.
    std::string read_settings() {
        testing::internal::CaptureStdout();
        // The settings come first because they decide which menus the next call adds.
        app->lirava_settings();
        app->setup_root_q_menus();
        return testing::internal::GetCapturedStdout();
    }

    std::vector<std::string> menu_titles() {
        std::vector<std::string> titles;
        for (long i = 0; i < app->d_root_q->d_num_menus; ++i)
            titles.push_back(app->d_root_q->d_menus[i]->title.get());
        return titles;
    }

    // Lists the entries in link order as extension=codec. Walking the links instead of looking
    // names up keeps repeated extensions visible, such as the two mp3 entries of a fresh store.
    std::vector<std::string> table() {
        std::vector<std::string> entries;
        for (_file_types* t = app->d_file_types.first(); t; t = t->next)
            entries.push_back(std::string(t->extension) + "=" + t->codec);
        return entries;
    }

    TempDir home;
    TempDir root;
    std::unique_ptr<LiravaApp> app;
};

TEST_F(SettingsTest, FreshStoreGetsTheDefaults) {
    std::string out = read_settings();
    EXPECT_NE(out.find("Flushing default settings...\n"), std::string::npos);

    CascadeSettings stored(LIRAVA_SETTINGS_SECTION);
    ASSERT_TRUE(stored.SectionExists());
    long version = 0;
    EXPECT_TRUE(stored.ReadIntegerValue("Version", version));
    EXPECT_EQ(version, 773);
    CascadeString text;
    EXPECT_TRUE(stored.ReadStringValue("FavoritePath", text));
    EXPECT_EQ(text.str(), ".lirava_favorites.db");
    EXPECT_TRUE(stored.ReadStringValue("PlayList", text));
    EXPECT_EQ(text.str(), "lirava_playlist.m3u");
    EXPECT_TRUE(stored.ReadStringValue("FileFormats", text));
    EXPECT_EQ(text.str(), "%a/%A/%T-%t");

    EXPECT_TRUE(app->is_state(STATE_STOP));
    // The masked value is compared with both flags together; a plain truth test would pass with
    // only one of them set.
    EXPECT_EQ(app->d_root_q->d_mode & (QUEUE_RANDOM | QUEUE_REPEAT), QUEUE_RANDOM | QUEUE_REPEAT);
    EXPECT_EQ(app->d_play_q->d_mode & (QUEUE_RANDOM | QUEUE_REPEAT), QUEUE_RANDOM | QUEUE_REPEAT);
    EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Playlists", "Artist/Album",
                                                       "Genre/Artist/Album", "All Tracks"}));
    EXPECT_EQ(app->d_root_q->d_menus[3]->flags, MENU_ALL_TRACKS | NODE_CATEGORY);
    ASSERT_EQ(app->d_num_scan_paths, 1);
    EXPECT_STREQ(app->d_scan_paths[0], "/mnt/smb/");
    EXPECT_EQ(app->d_file_format.str(), "%a/%A/%T-%t");

    // Relative data paths live in the application's data directory.
    std::string data_dir = home / "apps/lirava";
    EXPECT_EQ(std::string(app->d_database_path), data_dir + "/.lirava_song.db");
    EXPECT_EQ(std::string(app->d_playlist_path), data_dir + "/lirava_playlist.m3u");

    // Codec libraries, then the stream entry, then the mappings in the order written.
    EXPECT_EQ(table(),
              (std::vector<std::string>{"mp3=MP3", "ogg=OGG", "oga=OGG", "_http_=MP3", "mp3=MP3",
                                        "tta=TTA", "flac=FLAC", "wv=WAVPACK", "shn=SHORTEN",
                                        "mpc=MPC", "m4a=M4A", "opus=OPUS", "aiff=AIFF"}));
}

// 773 is the version the defaults carry. A store at 772 has its Shuffle of 0 and its "%t" replaced
// by the defaults, while a store at 773 keeps both.
TEST_F(SettingsTest, VersionDecidesWhetherDefaultsAreRewritten) {
    for (long version : {772L, 773L}) {
        {
            CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
            settings.WriteIntegerValue("Version", version);
            settings.WriteIntegerValue("Shuffle", 0);
            settings.WriteStringValue("FileFormats", "%t");
        }
        std::string out = read_settings();
        bool rewritten = version < 773;
        EXPECT_EQ(out.find("Old version number, write some defaults") != std::string::npos,
                  rewritten);
        EXPECT_EQ(app->d_shuffle, rewritten ? 1 : 0) << version;
        EXPECT_EQ(app->d_file_format.str(), rewritten ? "%a/%A/%T-%t" : "%t") << version;
        // The temporary directories outlive TearDown and SetUp, so without this the second pass
        // would start with keys stored by the first.
        CascadeSettings(LIRAVA_SETTINGS_SECTION).DeleteSection();
        // A new app and new queues are needed too, since the menus and file types gathered in the
        // first pass live in the old ones. The last SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsTest, MissingKeysFallBackAndAreStored) {
    {
        CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
        // The current version keeps the defaults from being written as a whole, so that the
        // missing keys are handled one by one.
        settings.WriteIntegerValue("Version", 773);
        // A value of 5 shows that a menu is switched on by a number other than 1. As no other menu
        // key is stored, this is the only menu expected.
        settings.WriteIntegerValue("MenuArtist", 5);
        settings.WriteStringValue("MusicPath0", "/music/a");
        // The name has no number: the MusicPath prefix is enough to make it a scan path.
        settings.WriteStringValue("MusicPathExtra", "/music/b");
        settings.WriteStringValue("PlayList", "/tmp/list.m3u");
        // In a codec entry the key is the codec and the value is the extension, so this one maps
        // oga to OGG.
        settings.WriteStringValue("OGG", "oga");
        settings.WriteIntegerValue("DebugLevel", 4);
    }
    read_settings();
    // The fallback for a single missing key differs from the format a fresh store gets, which is
    // "%a/%A/%T-%t".
    EXPECT_EQ(app->d_file_format.str(), "%a/%A/%t");
    CascadeString stored;
    EXPECT_TRUE(CascadeSettings(LIRAVA_SETTINGS_SECTION).ReadStringValue("FileFormats", stored));
    EXPECT_EQ(stored.str(), "%a/%A/%t");
    EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Artist"}));
    ASSERT_EQ(app->d_num_scan_paths, 2);
    EXPECT_STREQ(app->d_scan_paths[1], "/music/b");
    EXPECT_STREQ(app->d_playlist_path, "/tmp/list.m3u");
    EXPECT_EQ(LiravaDebug::debug_flag, 4u);
    // The debug level is shared by the whole process, so it is put back for the tests that follow.
    LiravaDebug::debug_flag = 1;
    // "PlayList" is a setting, never a file type; other string keys are codecs.
    EXPECT_EQ(app->d_file_types.get_extension_info("m3u"), nullptr);
    ASSERT_NE(app->d_file_types.get_extension_info("oga"), nullptr);
    EXPECT_STREQ(app->d_file_types.get_extension_info("oga")->codec, "OGG");
    EXPECT_EQ(app->d_shuffle, 1) << "a missing Shuffle is written as 1";
    EXPECT_TRUE(app->is_state(STATE_STOP));
}

// Thirteen menus are switched on, three more than the root queue takes. The surplus must be
// refused with a message while the first ten stay.
TEST_F(SettingsTest, StartModePlaysAndMoreThanTenMenusAreRefused) {
    {
        CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
        settings.WriteIntegerValue("Version", 773);
        settings.WriteIntegerValue("StartMode", 1);
        for (const char* key :
             {"MenuArtist", "MenuAlbum", "MenuGenre", "MenuPlaylist", "MenuYear", "MenuArtistAlbum",
              "MenuGenreArtist", "MenuGenreAlbum", "MenuGenreArtistAlbum", "MenuYearArtist",
              "MenuYearArtistAlbum", "MenuAlbumArtist", "MenuAllTracks"})
            settings.WriteIntegerValue(key, 1);
    }
    std::string out = read_settings();
    EXPECT_TRUE(app->is_state(STATE_PLAY));
    EXPECT_EQ(app->d_root_q->d_num_menus, 10);
    // Counted in the order of the keys above, the tenth menu is Year/Artist; YearArtistAlbum,
    // AlbumArtist and AllTracks come after it and find no room.
    EXPECT_EQ(menu_titles().back(), "Year/Artist");
    EXPECT_NE(out.find("add_menu_node: Tried to add menu beyond max of 10"), std::string::npos);
}

TEST_F(SettingsTest, ResetLeavesOnlyTheDefaults) {
    {
        CascadeSettings settings(LIRAVA_SETTINGS_SECTION);
        settings.WriteIntegerValue("Version", 773);
        settings.WriteStringValue("MusicPath7", "/music/old");
        settings.WriteIntegerValue("Shuffle", 0);
    }
    testing::internal::CaptureStdout();
    app->reset_settings();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Settings reset to default.\n"),
              std::string::npos);
    CascadeSettings stored(LIRAVA_SETTINGS_SECTION);
    CascadeString path;
    // The defaults have no MusicPath7, so finding it would mean that the reset wrote over the old
    // section without emptying it first.
    EXPECT_FALSE(stored.ReadStringValue("MusicPath7", path));
    long shuffle = 0;
    EXPECT_TRUE(stored.ReadIntegerValue("Shuffle", shuffle));
    EXPECT_EQ(shuffle, 1);
    // A start-up read on a fresh store does leave a PlayList key, as the first test shows; the
    // reset alone does not.
    EXPECT_FALSE(stored.ReadStringValue("PlayList", path))
        << "-z writes only what the defaults hold";
}

TEST_F(SettingsTest, SaveWritesTheEditedRecord) {
    read_settings();
    app->d_cfg.shuffle = 0;
    app->d_cfg.ignore_case = 1;
    // Index 0 is MenuArtist and index 12 is MenuAllTracks. By default the first is off and the
    // last is on, so both edits change a value and a save that skipped them would be noticed.
    app->d_cfg.menu_enabled[0] = 1;
    app->d_cfg.menu_enabled[12] = 0;
    app->update_lirava_settings();
    CascadeSettings stored(LIRAVA_SETTINGS_SECTION);
    // Starts at a number that is not expected, so that a read that stores nothing cannot pass for
    // the 0 below.
    long value = -1;
    EXPECT_TRUE(stored.ReadIntegerValue("Shuffle", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(stored.ReadIntegerValue("IgnoreCase", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(stored.ReadIntegerValue("MenuArtist", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(stored.ReadIntegerValue("MenuAllTracks", value));
    EXPECT_EQ(value, 0);
}

TEST_F(SettingsTest, WindowsLineEndsKeepTheUsersSettings) {
    home.write_file(std::string("settings/") + LIRAVA_SETTINGS_SECTION,
                    "# cascade settings 1\r\n"
                    "i\tVersion\t773\r\n"
                    "i\tShuffle\t0\r\n"
                    "s\tMusicPath0\t/music/mine\r\n"
                    "i\tRepeat\tnever\r\n");
    std::string out = read_settings();
    // If the carriage return stayed part of "773", the version would not parse and the defaults
    // would replace the user's values.
    EXPECT_EQ(out.find("write some defaults"), std::string::npos) << out;
    EXPECT_EQ(app->d_shuffle, 0);
    ASSERT_EQ(app->d_num_scan_paths, 1);
    EXPECT_STREQ(app->d_scan_paths[0], "/music/mine");
    // The one value that does not parse is named with its line; it falls back.
    EXPECT_NE(out.find("ignoring the value of Repeat on line 5 of"), std::string::npos) << out;
    EXPECT_EQ(app->d_repeat, 1);
    long shuffle = -1;
    EXPECT_TRUE(CascadeSettings(LIRAVA_SETTINGS_SECTION).ReadIntegerValue("Shuffle", shuffle));
    EXPECT_EQ(shuffle, 0);
}

TEST_F(SettingsTest, UnreadableSettingsAreReportedAndNeverOverwritten) {
    // A directory in the file's place cannot be read, even by root.
    std::string path = CascadeSettings::SectionPath(LIRAVA_SETTINGS_SECTION);
    std::filesystem::create_directories(path);
    // The file inside gives the test something to compare later, and a directory that is not empty
    // cannot be replaced by a simple rename.
    home.write_file(std::string("settings/") + LIRAVA_SETTINGS_SECTION + "/inside", "kept");
    std::string out = read_settings();
    EXPECT_NE(out.find("CascadeSettings: cannot read " + path), std::string::npos) << out;
    EXPECT_NE(out.find("not overwritten"), std::string::npos) << out;
    // The run goes on with the defaults.
    EXPECT_EQ(app->d_shuffle, 1);
    EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Playlists", "Artist/Album",
                                                       "Genre/Artist/Album", "All Tracks"}));
    // The start-up read has left the section alone; an explicit save has to do the same.
    app->update_lirava_settings();
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(read_file(path + "/inside"), "kept");
    // Nothing was written beside it either.
    int entries = 0;
    // Adds 1 for each neighbour whose path is not the section's own, which would reveal a
    // temporary file left by an attempted write.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        entries += entry.path() != path;
    EXPECT_EQ(entries, 0);
}

}  // namespace
