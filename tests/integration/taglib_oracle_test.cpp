// Lirava's tag readers against TagLib as an oracle: files of every format
// the common writers make, with texts in many scripts, scanned by the real
// program; every text must equal what TagLib reads, the year and track
// number too, and the durations agree within a second. The scanning tests of
// tagging_helpers.h hold every file they make to the same oracle.
//
// No difference is kept on purpose. Where the two differ in kind they are
// compared by meaning: the year is Lirava's text of four digits and TagLib's
// number; a file without a year is "" for one and 0 for the other.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/integration/tagging_helpers.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(TaglibOracleTest, EveryFormatInEveryScriptReadsAsTagLibReadsIt) {
#ifndef TAGLIB_DUMP_BINARY
    GTEST_SKIP() << "TagLib (libtag1-dev) is not installed";
#endif
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";

    TempDir home;
    TempDir tree;
    std::string album = tree / "music/Various/Oracle";
    std::filesystem::create_directories(album);

    // Texts in a script for each file; the formats cycle through them.
    const Expected texts[] = {
        {"", "Jóga", "Björk", "Homogenic", "Électronique", "1997", 1, 3000},
        {"", "Группа крови", "Кино", "Группа крови", "Рок", "1988", 2, 3000},
        {"", "花束を君に", "宇多田ヒカル", "Fantôme", "J-Pop", "2016", 3, 3000},
        {"", "نسم علينا الهوى", "فيروز", "ألبوم", "طرب", "1970", 4, 3000},
        {"", "Ελληνικό", "Χάρις Αλεξίου", "Δίσκος", "Λαϊκό", "1985", 5, 3000},
        {"", "아리랑 🎵", "이선희", "한국 민요", "Folk", "1990", 6, 3000},
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> formats = {
        {"mp3", {}},
        {"mp3", {"-id3v2_version", "3"}},
        {"ogg", {"-c:a", "libvorbis"}},
        {"opus", {"-c:a", "libopus"}},
        {"flac", {}},
        {"m4a", {"-c:a", "aac"}},
        {"wma", {"-c:a", "wmav2"}},
        {"wv", {"-c:a", "wavpack"}},
        {"aiff", {"-write_id3v2", "1"}},
        {"wav", {}},
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < formats.size(); ++i) {
        for (size_t t = i % 2; t < std::size(texts); t += 2) {
            const Expected& e = texts[t];
            std::string name = std::to_string(i) + "-" + std::to_string(t) + "." + formats[i].first;
            std::vector<std::string> options = metadata(e);
            options.insert(options.end(), formats[i].second.begin(), formats[i].second.end());
            ASSERT_TRUE(make(ffmpeg, e.duration_ms / 1000.0, options, album + "/" + name)) << name;
            files.push_back(name);
        }
    }

    std::string output = scan_once(home.path(), {"-b", "-d", "4", "-s", tree / "music"});
    std::map<std::string, Song> songs = songs_in(home / "apps/lirava/.lirava_song.db");
    ASSERT_EQ(songs.size(), files.size()) << output;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        expect_as_taglib_reads(songs[album + "/" + name], album + "/" + name);
    }
}

}  // namespace
