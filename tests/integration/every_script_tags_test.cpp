// The real program reads MP3 tags as the common writers make them, in every
// ID3 text encoding and in many scripts: ffmpeg's ID3v2.4 (UTF-8) and
// ID3v2.3 (UTF-16 for anything beyond ASCII), mutagen's four encodings.
// Untagged and half-tagged files are shown too: `count` is every playable
// file scanned.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/integration/tagging_helpers.h"
#include "tests/support/ecp_client.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Tags an MP3 through mutagen in the ID3 encoding and version given as the
// script's eighth and ninth arguments.
const std::string ID3_IN_ENCODING = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, TDRC, TRCK
a = sys.argv
tags = ID3()
for frame, text in ((TIT2, a[2]), (TPE1, a[3]), (TALB, a[4]), (TCON, a[5]), (TDRC, a[6]),
                    (TRCK, a[7])):
    tags.add(frame(encoding=int(a[8]), text=text))
tags.save(a[1], v2_version=int(a[9]))
)";

TEST(EveryScriptTagsTest, EveryId3EncodingInEveryScriptReadsBackExactly) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::string python = python_with_mutagen();

    TempDir home;
    TempDir tree;
    std::string album = tree / "music/Various/Scripts";
    std::filesystem::create_directories(album);

    std::vector<Expected> expected;
    const std::vector<std::pair<Expected, std::vector<std::string>>> by_ffmpeg = {
        {{"a.mp3", "아리랑", "이선희", "한국 민요", "Folk", "1990", 1, 3000}, {}},
        {{"b.mp3", "Ελληνικό τραγούδι", "Χάρις Αλεξίου", "Δίσκος", "Λαϊκό", "1985", 2, 3000},
         {"-id3v2_version", "3"}},
        {{"c.mp3", "Zażółć gęślą jaźń 🎵", "Björk", "Homogenic", "Pop", "1997", 3, 3000},
         {"-id3v2_version", "3"}},
    };
    for (const auto& [e, options] : by_ffmpeg) {
        std::vector<std::string> all = metadata(e);
        all.insert(all.end(), options.begin(), options.end());
        ASSERT_TRUE(make(ffmpeg, e.duration_ms / 1000.0, all, album + "/" + e.file)) << e.file;
        expected.push_back(e);
    }
    if (!python.empty()) {
        struct ByMutagen {
            Expected e;
            int encoding;
            int version;
        };
        const ByMutagen by_mutagen[] = {
            {{"d.mp3", "Jóga", "Björk", "Homogenic", "Électro", "1997", 4, 2000}, 0, 3},
            {{"e.mp3", "Группа крови", "Кино", "Группа крови", "Рок", "1988", 5, 2000}, 1, 3},
            {{"f.mp3", "花束を君に", "宇多田ヒカル", "Fantôme", "J-Pop", "2016", 6, 2000}, 2, 4},
            {{"g.mp3", "نسم علينا الهوى", "فيروز", "ألبوم", "طرب", "1970", 7, 2000}, 3, 4},
            {{"h.mp3", "中文歌曲 😀", "歌手", "专辑", "流行", "2001", 8, 2000}, 1, 4},
        };
        for (const ByMutagen& m : by_mutagen) {
            const std::string path = album + "/" + m.e.file;
            ASSERT_TRUE(make(ffmpeg, m.e.duration_ms / 1000.0, {"-id3v2_version", "0"}, path));
            ChildProcess tagger;
            ASSERT_TRUE(tagger.Start({python, "-c", ID3_IN_ENCODING, path, m.e.title, m.e.artist,
                                      m.e.album, m.e.genre, m.e.year, std::to_string(m.e.track),
                                      std::to_string(m.encoding), std::to_string(m.version)},
                                     CleanEnvironmentWith({})));
            ASSERT_EQ(tagger.WaitForExit(), 0) << tagger.Output();
            expected.push_back(m.e);
        }
    }

    std::string output = scan_once(home.path(), {"-b", "-d", "4", "-s", tree / "music"});
    std::map<std::string, Song> songs = songs_in(home / "apps/lirava/.lirava_song.db");
    ASSERT_EQ(songs.size(), expected.size()) << output;
    expect_songs(songs, album, expected);
}

// Files without the tags the library files by: an untagged "Artist - Title"
// in a flat folder, a song with an artist but no title, a name that is not
// UTF-8. Each is shown, named from its file; `count` counts them all.
TEST(EveryScriptTagsTest, NoPlayableFileIsLeftOut) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir home;
    TempDir tree;
    std::string flat = tree / "flat";
    std::filesystem::create_directories(flat);
    ASSERT_TRUE(make(ffmpeg, 1, {"-id3v2_version", "0"}, flat + "/Земфира - Хочешь.mp3"));
    ASSERT_TRUE(make(ffmpeg, 1, {"-metadata", "artist=Only Artist"}, flat + "/No Title.mp3"));
    ASSERT_TRUE(make(ffmpeg, 1, {"-c:a", "libvorbis"}, flat + "/Caf\xE9.ogg"));
    ASSERT_TRUE(make(ffmpeg, 1,
                     {"-metadata", "title=Tagged", "-metadata", "artist=A", "-metadata", "album=B"},
                     flat + "/tagged.mp3"));

    std::string output = scan_once(home.path(), {"-b", "-d", "4", "-s", flat});
    std::map<std::string, Song> songs = songs_in(home / "apps/lirava/.lirava_song.db");
    ASSERT_EQ(songs.size(), 4u) << output;
    EXPECT_EQ(songs[flat + "/Земфира - Хочешь.mp3"].title, "Земфира - Хочешь");
    EXPECT_EQ(songs[flat + "/No Title.mp3"].title, "No Title");
    EXPECT_EQ(songs[flat + "/No Title.mp3"].artist, "Only Artist");
    EXPECT_EQ(songs[flat + "/Caf\xE9.ogg"].title, "Caf\xC3\xA9") << "a Latin-1 name shown as text";

    LiravaProcess lirava({"-b", "-n", "-s", flat}, {"CASCADE_HOME=" + home.path()});
    ASSERT_TRUE(lirava.WaitForLine("^After loading all songs")) << lirava.Output();
    EcpClient client;
    ASSERT_TRUE(client.Connect(lirava.WaitForControlPort()));
    EXPECT_EQ(client.Command("liravaApp count"), "4\n");
}

}  // namespace
