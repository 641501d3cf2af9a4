// A start with the song database over music folders that changed while the
// program was not running: what was added, rewritten or deleted is found, the
// unchanged songs are not read again, and a scan path that is empty or
// missing (a drive not mounted) keeps its songs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ffmpeg_tone.h"

namespace {

namespace fs = std::filesystem;

class StartChangesTest : public ScreenFixture {
  protected:
    void SetUp() override {
        if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
        fs::create_directories(dir / "music/Band");
        fs::create_directories(dir / "staging");
        ASSERT_TRUE(make_tagged_tone(dir / "staging/retagged.mp3", 30,
                                     {"artist=Band", "album=First", "title=Renamed Song"}));
        ASSERT_TRUE(make_tagged_tone(dir / "music/Band/01.mp3", 30,
                                     {"artist=Band", "album=First", "title=Opening"}));
        ASSERT_TRUE(make_tone(dir / "staging/plain.mp3", 30));
        for (const char* name : {"keep.mp3", "gone.mp3"})
            fs::copy_file(dir / "staging/plain.mp3", dir / ("music/Band/" + std::string(name)));
    }
    // Starts the program on `paths` with the test's own home, so that each
    // start reads the database the one before wrote; -p: `dump` lists the
    // library.
    void StartWith(const std::vector<std::string>& paths) {
        std::vector<std::string> args = {"-p", "-d", "4"};
        for (const std::string& path : paths) {
            args.push_back("-s");
            args.push_back(path);
        }
        Start(args, true, {"CASCADE_HOME=" + dir / "home"});
    }
    void Exit() {
        Command("liravaApp exit");
        ASSERT_TRUE(lirava->WaitForExit().has_value());
    }
    // True when this start read the tags of `path`.
    bool Read(const std::string& path) {
        return lirava->Output().find("\nAdding " + path + "\n") != std::string::npos;
    }
};

TEST_F(StartChangesTest, WhatChangedWhileStoppedIsFoundAndOnlyThatIsRead) {
    StartWith({dir / "music"});
    EXPECT_EQ(Command("liravaApp count"), "3\n");
    // Filed while watching: saved with its stamp when the program ends.
    fs::copy_file(dir / "staging/plain.mp3", dir / "music/Band/watched.mp3");
    WaitForReply("liravaApp count", [](const std::string& r) { return r == "4\n"; });
    ASSERT_TRUE(lirava->WaitForLine("^hash reports 4 items")) << "written once quiet";
    Exit();

    // Stopped: one song deleted, one rewritten with other tags, one folder
    // added.
    fs::remove(dir / "music/Band/gone.mp3");
    fs::copy_file(dir / "staging/retagged.mp3", dir / "music/Band/01.mp3",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(dir / "music/New");
    fs::copy_file(dir / "staging/plain.mp3", dir / "music/New/new.mp3");

    StartWith({dir / "music"});
    EXPECT_EQ(Command("liravaApp count"), "4\n");
    const std::string dump = Command("liravaApp dump");
    EXPECT_NE(dump.find("Band/First/Renamed Song\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Opening"), std::string::npos) << dump;
    EXPECT_NE(dump.find("/new\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("/gone\n"), std::string::npos) << dump;
    EXPECT_TRUE(Read(dir / "music/Band/01.mp3")) << lirava->Output();
    EXPECT_TRUE(Read(dir / "music/New/new.mp3")) << lirava->Output();
    EXPECT_FALSE(Read(dir / "music/Band/keep.mp3")) << "unchanged: not read again";
    EXPECT_FALSE(Read(dir / "music/Band/watched.mp3")) << "its stamp was saved";
    Exit();

    // Nothing changed since: nothing is read.
    StartWith({dir / "music"});
    EXPECT_EQ(Command("liravaApp count"), "4\n");
    EXPECT_EQ(lirava->Output().find("\nAdding " + dir / "music"), std::string::npos)
        << lirava->Output();
    Exit();

    // The database deleted, its stamps left: every song is read again.
    fs::remove(dir / "home/apps/lirava/.lirava_song.db");
    StartWith({dir / "music"});
    EXPECT_EQ(Command("liravaApp count"), "4\n") << lirava->Output();
    EXPECT_TRUE(Read(dir / "music/Band/keep.mp3")) << lirava->Output();
}

TEST_F(StartChangesTest, AScanPathThatIsEmptyOrMissingKeepsItsSongs) {
    fs::create_directories(dir / "drive/Album");
    fs::copy_file(dir / "staging/plain.mp3", dir / "drive/Album/far.mp3");
    StartWith({dir / "music", dir / "drive"});
    EXPECT_EQ(Command("liravaApp count"), "4\n");
    Exit();

    // The drive's folder is there but empty, as a mount point without its
    // drive: its song stays; the other path's deletion is still seen.
    fs::rename(dir / "drive/Album", dir / "staging/Album");
    fs::remove(dir / "music/Band/gone.mp3");
    StartWith({dir / "music", dir / "drive"});
    EXPECT_EQ(Command("liravaApp count"), "3\n") << Command("liravaApp dump");
    EXPECT_NE(lirava->Output().find(dir / "drive" + " holds no songs now"), std::string::npos)
        << lirava->Output();
    EXPECT_NE(Command("liravaApp dump").find("/far\n"), std::string::npos);
    Exit();

    // The folder itself is gone: the same.
    fs::remove_all(dir / "drive");
    StartWith({dir / "music", dir / "drive"});
    EXPECT_EQ(Command("liravaApp count"), "3\n") << Command("liravaApp dump");
    Exit();

    // Back again: found where it was, not read again.
    fs::create_directories(dir / "drive");
    fs::rename(dir / "staging/Album", dir / "drive/Album");
    StartWith({dir / "music", dir / "drive"});
    EXPECT_EQ(Command("liravaApp count"), "3\n");
    EXPECT_FALSE(Read(dir / "drive/Album/far.mp3"));
}

}  // namespace
