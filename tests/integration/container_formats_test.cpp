// The real program scans the containers whose tags live in chunks or beside
// another tag, as ffmpeg and mutagen write them: AIFF with an ID3 chunk, WAV
// with LIST/INFO or an ID3 chunk, M4A and M4B AAC (the movie before or after
// the audio, a long file), and FLAC with a large picture and an ID3v2 tag in
// front. Texts in Latin, Cyrillic, CJK and Arabic scripts; durations within a
// second of the truth.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/integration/tagging_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t SONG_ART_TAG = 0x400000;

// ID3 frames in UTF-8 (ID3v2.4), set on the tag object `tags`.
const std::string ID3_FRAMES = R"(
from mutagen.id3 import TIT2, TPE1, TALB, TCON, TDRC, TRCK
def fill(tags, a):
    for frame, text in ((TIT2, a[2]), (TPE1, a[3]), (TALB, a[4]), (TCON, a[5]), (TDRC, a[6]),
                        (TRCK, a[7])):
        tags.add(frame(encoding=3, text=text))
)";

const std::string WAVE_ID3 = ID3_FRAMES + R"(
import sys
from mutagen.wave import WAVE
f = WAVE(sys.argv[1]); f.add_tags(); fill(f.tags, sys.argv); f.save()
)";

const std::string AIFF_ID3 = ID3_FRAMES + R"(
import sys
from mutagen.aiff import AIFF
f = AIFF(sys.argv[1]); f.add_tags(); fill(f.tags, sys.argv); f.save()
)";

// A 300 KB front cover in the FLAC, its comment emptied, and an ID3v2 tag
// written in front of "fLaC".
const std::string FLAC_PICTURE_AND_ID3 = ID3_FRAMES + R"(
import sys
from mutagen.flac import FLAC, Picture
from mutagen.id3 import ID3
f = FLAC(sys.argv[1])
f.delete()
p = Picture(); p.type = 3; p.mime = "image/jpeg"; p.data = b"\xff\xd8" + bytes(300 * 1024)
f.add_picture(p); f.save()
tags = ID3(); fill(tags, sys.argv); tags.save(sys.argv[1])
)";

TEST(ContainerFormatsTest, EveryContainerIsTaggedAndTimedFromItsOwnChunks) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::string python = python_with_mutagen();

    TempDir home;
    TempDir tree;
    std::string album = tree / "music/Somebody/Something";
    std::filesystem::create_directories(album);

    const std::vector<std::pair<Expected, std::vector<std::string>>> by_ffmpeg = {
        {{"a.aiff", "Björk Ísland", "Sigur Rós", "Ágætis", "Rock", "1999", 1, 2000},
         {"-write_id3v2", "1"}},
        {{"b.aif", "Звезда по имени Солнце", "Кино", "Звезда", "Рок", "1989", 2, 3000},
         {"-write_id3v2", "1"}},
        {{"c.wav", "夜に駆ける", "YOASOBI", "THE BOOK", "J-Pop", "2019", 3, 2000}, {}},
        {{"d.m4a", "أنت عمري", "أم كلثوم", "ألبوم", "طرب", "1964", 4, 5000},
         {"-c:a", "aac"}},  // the movie after the audio
        {{"e.m4b", "第一章", "作者", "有声书", "Audiobook", "2020", 5, 4000},
         {"-c:a", "aac", "-movflags", "+faststart"}},
        {{"f.m4a", "Long Song", "Patient Artist", "Long Album", "Ambient", "2001", 6, 660000},
         {"-ac", "1", "-c:a", "aac", "-b:a", "24k"}},
    };
    std::vector<Expected> expected;
    for (const auto& [e, options] : by_ffmpeg) {
        std::vector<std::string> all = metadata(e);
        all.insert(all.end(), options.begin(), options.end());
        ASSERT_TRUE(make(ffmpeg, e.duration_ms / 1000.0, all, album + "/" + e.file)) << e.file;
        expected.push_back(e);
    }
    const Expected flac = {"i.flac", "Нічний рейс", "Оркестр", "Вокзал", "Jazz", "2005", 9, 3000};
    if (!python.empty()) {
        const std::vector<std::pair<Expected, const std::string*>> by_mutagen = {
            {{"g.wav", "Песня", "Исполнитель", "Альбом", "Поп", "2010", 7, 2000}, &WAVE_ID3},
            {{"h.aiff", "سلام", "فيروز", "حبيتك", "طرب", "1970", 8, 2000}, &AIFF_ID3},
            {flac, &FLAC_PICTURE_AND_ID3},
        };
        for (const auto& [e, script] : by_mutagen) {
            ASSERT_TRUE(make(ffmpeg, e.duration_ms / 1000.0, {}, album + "/" + e.file)) << e.file;
            ASSERT_TRUE(mutagen_tag(python, *script, album + "/" + e.file, e)) << e.file;
            expected.push_back(e);
        }
    }

    std::string output = scan_once(home.path(), {"-b", "-d", "4", "-s", tree / "music"});
    std::map<std::string, Song> songs = songs_in(home / "apps/lirava/.lirava_song.db");
    ASSERT_EQ(songs.size(), expected.size()) << output;
    expect_songs(songs, album, expected);
    if (!python.empty()) {
        EXPECT_TRUE(songs[album + "/" + flac.file].flags & SONG_ART_TAG);
    }
}

}  // namespace
