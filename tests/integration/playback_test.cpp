// The real program plays music headless: every format to its end through
// SDL's disk audio driver, the queues in their order, the remote commands
// that steer playback, missing files, and shutdown while playing.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/scan_helpers.h"
#include "tests/support/ecp_client.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/http_test_server.h"
#include "tests/support/lirava_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The environment that sends the program's samples to `raw` at real speed.
std::vector<std::string> disk_audio(const std::string& raw) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw};
}

// How often `text` occurs in `output`.
size_t count_of(const std::string& output, const std::string& text) {
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++count;
    return count;
}

// True when process `pid` has a library whose file name contains `name` mapped.
bool maps_library(pid_t pid, const std::string& name) {
    return read_file("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

class PlaybackTest : public testing::Test {
  protected:
    void SetUp() override {
        if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    }
    TempDir dir;
};

TEST_F(PlaybackTest, EveryFormatPlaysToItsEndInTheOrderGiven) {
    struct Format {
        const char* name;
        std::vector<std::string> options;
    } formats[] = {
        {"a.mp3", {}},
        {"b.flac", {}},
        {"c.ogg", {"-c:a", "libvorbis"}},
        {"d.wma", {"-c:a", "wmav2"}},
        {"e.wav", {}},
        {"f.wv", {"-c:a", "wavpack"}},
        {"g.m4a", {"-c:a", "aac", "-movflags", "+faststart"}},
        {"h.tta", {"-c:a", "tta"}},
        {"i.opus", {"-c:a", "libopus"}},
        {"j.oga", {}},  // FLAC in Ogg, ffmpeg's choice for .oga
        {"k.aiff", {}},
        {"l.m4b", {"-c:a", "aac", "-movflags", "+faststart"}},
    };
    // More formats than -f may name: they play from a playlist, in its order.
    std::string playlist;
    for (const Format& f : formats) {
        ASSERT_TRUE(make_tone(dir / f.name, 0.4, f.options)) << f.name;
        playlist += dir / f.name + "\n";
    }
    dir.write_file("formats.m3u", playlist);
    std::string raw = dir / "played.raw";
    LiravaProcess lirava({"-b", "-d", "2", "-f", dir / "formats.m3u"}, disk_audio(raw));
    // The one-shot queue played once ends the program in background mode.
    EXPECT_EQ(lirava.WaitForExit(60000), 0) << lirava.Output();
    std::string output = lirava.Output();
    size_t last = 0;
    for (const Format& f : formats) {
        size_t at = output.find("Now Playing: " + dir / f.name + "\n");
        ASSERT_NE(at, std::string::npos) << f.name << "\n" << output;
        EXPECT_GT(at, last) << f.name << " out of order";
        last = at;
    }
    EXPECT_EQ(count_of(output, "Audio playback started for stream"), std::size(formats)) << output;
    EXPECT_EQ(count_of(output, "   Result = OK (0)\n"), std::size(formats)) << output;
}

TEST_F(PlaybackTest, FFmpegAndCurlAreLoadedWhenFirstNeededNotAtStart) {
    std::filesystem::create_directories(dir / "music/A/B");
    ASSERT_TRUE(make_tone(dir / "music/A/B/01-tone.mp3", 0.5));
    LiravaProcess lirava({"-b", "-d", "2", "-s", dir / "music"}, disk_audio(dir / "played.raw"));
    uint16_t port = lirava.WaitForControlPort();
    ASSERT_TRUE(lirava.WaitForLine("^After loading all songs")) << lirava.Output();
    EXPECT_FALSE(maps_library(lirava.pid(), "libavformat")) << "loaded at start";
    EXPECT_FALSE(maps_library(lirava.pid(), "libcurl")) << "loaded at start";
    EcpClient client;
    ASSERT_TRUE(client.Connect(port));
    EXPECT_EQ(client.Command("liravaApp play"), "OK\n");
    ASSERT_TRUE(lirava.WaitForLine("Audio playback started for stream")) << lirava.Output();
    EXPECT_TRUE(maps_library(lirava.pid(), "libavformat"));
    EXPECT_FALSE(maps_library(lirava.pid(), "libcurl")) << "a file needs no HTTP";
}

TEST_F(PlaybackTest, AMissingFileIsSkippedAtOnce) {
    ASSERT_TRUE(make_tone(dir / "good.mp3", 0.3));
    LiravaProcess lirava({"-b", "-d", "2", "-f", dir / "missing.mp3", "-f", dir / "good.mp3"});
    EXPECT_EQ(lirava.WaitForExit(30000), 0) << lirava.Output();
    std::string output = lirava.Output();
    EXPECT_NE(output.find("initialize_stream: Failed to open " + dir / "missing.mp3"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Now Playing: " + dir / "good.mp3"), std::string::npos) << output;
    EXPECT_EQ(count_of(output, "   Result = OK (0)\n"), 1u) << output;
}

TEST_F(PlaybackTest, ExitWhenDoneEndsTheProgramWhenEveryQueueIsEmpty) {
    std::filesystem::create_directories(dir / "empty");
    LiravaProcess lirava({"-b", "-i", "-p", "-x", "-s", dir / "empty"});
    EXPECT_EQ(lirava.WaitForExit(15000), 0) << lirava.Output();
}

TEST_F(PlaybackTest, ExitWhenDoneWithTheScreenEndsAfterTheLastSong) {
    ASSERT_TRUE(make_tone(dir / "short.mp3", 0.5));
    // No -b: the program has its (off-screen) window.
    LiravaProcess lirava({"-i", "-x", "-d", "2", "-f", dir / "short.mp3"});
    EXPECT_EQ(lirava.WaitForExit(30000), 0) << lirava.Output();
    EXPECT_NE(lirava.Output().find("Now Playing: " + dir / "short.mp3"), std::string::npos);
}

TEST_F(PlaybackTest, AQueueOfUnplayableSongsStopsAfterOnePass) {
    dir.write_file("music/A/B/01-noise.mp3", std::string(4000, 'x'));
    dir.write_file("music/A/B/02-noise.ogg", "OggS and nothing else");
    LiravaProcess lirava({"-b", "-i", "-p", "-d", "2", "-s", dir / "music"});
    // Each song stands under three menus: one pass is six entries.
    EXPECT_TRUE(
        lirava.WaitForLine("none of the 6 songs of Music Library could be played; stopping"))
        << lirava.Output();
    size_t tried = count_of(lirava.Output(), "Now Playing: ");
    EXPECT_EQ(tried, 6u) << lirava.Output();
    // Stopped: the player waits for a command and tries nothing more.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(count_of(lirava.Output(), "Now Playing: "), tried) << lirava.Output();
}

TEST_F(PlaybackTest, HttpStreamsPlayAndAnErrorAnswerIsSkipped) {
    ASSERT_TRUE(make_tone(dir / "radio.mp3", 0.5));
    HttpTestServer server;
    std::string song = read_file(dir / "radio.mp3");
    server.Serve("/radio.mp3", {"HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n", song});
    server.Serve("/again.mp3", {"HTTP/1.1 200 OK\r\n", song});
    server.Serve("/missing.mp3", {"HTTP/1.1 404 Not Found\r\n", "gone"});
    LiravaProcess lirava({"-b", "-d", "2", "-f", server.Url("/missing.mp3"), "-f",
                          server.Url("/radio.mp3"), "-f", server.Url("/again.mp3")});
    EXPECT_EQ(lirava.WaitForExit(30000), 0) << lirava.Output();
    std::string output = lirava.Output();
    EXPECT_NE(output.find("cannot open " + server.Url("/missing.mp3") + ": HTTP status 404"),
              std::string::npos)
        << output;
    EXPECT_EQ(count_of(output, "   Result = OK (0)\n"), 2u) << output;
    EXPECT_EQ(server.Requests("/radio.mp3"), 1u);
    EXPECT_EQ(server.Requests("/again.mp3"), 1u);
}

// The time shown while a song plays counts to its true duration: a 20-second
// MP3 says 00:20 whether its frames are of one bitrate (an Info frame) or of
// many (a Xing frame), and Ogg Vorbis and Opus say it too.
TEST_F(PlaybackTest, ThePlayingTimeShowsTheTrueDuration) {
    const std::pair<const char*, std::vector<std::string>> songs[] = {
        {"cbr.mp3", {"-b:a", "64k"}},
        {"vbr.mp3", {"-q:a", "4"}},
        {"song.ogg", {"-c:a", "libvorbis"}},
        {"song.opus", {"-c:a", "libopus"}},
    };
    std::vector<std::string> args = {"-b"};
    for (const auto& [name, options] : songs) {
        ASSERT_TRUE(make_tone(dir / name, 20, options)) << name;
        args.insert(args.end(), {"-f", dir / name});
    }
    LiravaProcess lirava(args);
    EcpClient client;
    ASSERT_TRUE(client.Connect(lirava.WaitForControlPort()));
    for (size_t i = 0; i < std::size(songs); ++i) {
        SCOPED_TRACE(songs[i].first);
        if (i > 0) {
            EXPECT_EQ(client.Command("liravaApp next"), "OK\n");
        }
        for (int tries = 0; tries < 100; ++tries) {
            if (client.Command("liravaApp CurrentFile") == dir / songs[i].first + "\n") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string position = client.Command("liravaApp PlaybackPosition").value_or("");
        EXPECT_TRUE(std::regex_match(position, std::regex("\\d\\d:\\d\\d / 00:20\n"))) << position;
    }
}

class SteeredPlaybackTest : public PlaybackTest {
  protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(dir / "music/Artist/Album");
        for (const char* name : {"01-One.mp3", "02-Two.mp3", "03-Three.mp3"})
            ASSERT_TRUE(make_tone(dir / (std::string("music/Artist/Album/") + name), 30,
                                  {"-metadata", std::string("title=") + name}))
                << name;
    }
    // Starts the program on the library, stopped, with its control channel,
    // and turns shuffle (on in fresh settings) off.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"-b", "-i", "-d", "3", "-s", dir / "music"};
        args.insert(args.end(), extra.begin(), extra.end());
        lirava = std::make_unique<LiravaProcess>(args);
        ASSERT_TRUE(
            lirava->WaitForLine("^Done writing files to database$|^After loading all songs"))
            << lirava->Output();
        port = lirava->WaitForControlPort();
        ASSERT_TRUE(client.Connect(port));
        ASSERT_EQ(command("shuffle"), "OK\n");
    }
    std::string command(const std::string& word) {
        return client.Command("liravaApp " + word).value_or("(no reply)");
    }
    // Waits until `word` answers `reply`, for at most five seconds.
    bool eventually(const std::string& word, const std::string& reply) {
        for (int i = 0; i < 100; ++i) {
            if (command(word) == reply) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The elapsed seconds of PlaybackPosition.
    int elapsed_seconds() {
        std::string position = command("PlaybackPosition");
        std::smatch m;
        if (!std::regex_search(position, m, std::regex("^(\\d+):(\\d+) /"))) return -1;
        return std::stoi(m[1]) * 60 + std::stoi(m[2]);
    }

    std::unique_ptr<LiravaProcess> lirava;
    EcpClient client;
    uint16_t port = 0;
};

TEST_F(SteeredPlaybackTest, PlayPauseNextPreviousAndStop) {
    start();
    EXPECT_EQ(command("info"), "Player Stopped\n");
    EXPECT_EQ(command("CurrentTitle"), "Lirava Music Player\n");
    EXPECT_EQ(command("play"), "OK\n");
    ASSERT_TRUE(lirava->WaitForLine("^Audio playback started for stream 1$")) << lirava->Output();
    // The library plays in the order of its first menu.
    std::string first = command("CurrentTitle");
    ASSERT_TRUE(std::regex_match(first, std::regex("0\\d-\\w+\\.mp3\n"))) << first;

    EXPECT_EQ(command("PAUSE"), "OK\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string paused_at = command("PlaybackPosition");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(command("PlaybackPosition"), paused_at) << "the position stands still in a pause";
    EXPECT_EQ(command("play"), "OK\n");
    EXPECT_EQ(command("CurrentTitle"), first) << "play resumes the same song";

    EXPECT_EQ(command("next"), "OK\n");
    ASSERT_TRUE(lirava->WaitForLine("^Audio playback started for stream 2$")) << lirava->Output();
    EXPECT_EQ(command("previous"), "OK\n");
    ASSERT_TRUE(lirava->WaitForLine("^Audio playback started for stream 3$")) << lirava->Output();
    EXPECT_EQ(command("CurrentTitle"), first) << "previous takes the first song back";
    std::string info = command("info");
    std::string title = first.substr(0, first.size() - 1);
    EXPECT_TRUE(std::regex_match(
        info, std::regex("\nArtist\nAlbum\n" + title + "\nTrack: [123]\n00:0\\d / 00:\\d\\d\n")))
        << info;

    EXPECT_EQ(command("stop"), "OK\n");
    EXPECT_TRUE(lirava->WaitForLine("Result = Stopped"));
    // The last song is still described after playback stopped.
    EXPECT_EQ(command("CurrentTitle"), first);
    lirava->Signal(SIGTERM);
    EXPECT_EQ(lirava->WaitForExit(), 0) << lirava->Output();
}

TEST_F(SteeredPlaybackTest, AppendedSongsPlayFirstAndShutdownWhilePlayingIsClean) {
    ASSERT_TRUE(make_tone(dir / "extra song.flac", 30, {"-metadata", "title=Extra"}));
    start({"-p"});
    EXPECT_EQ(command("append \"" + dir / "extra song.flac" + "\""), "file appended\n");
    EXPECT_TRUE(eventually("CurrentTitle", "Extra\n")) << lirava->Output();
    EXPECT_EQ(command("CurrentFile"), dir / "extra song.flac" + "\n");
    EXPECT_GE(elapsed_seconds(), 0);
    lirava->Signal(SIGTERM);
    EXPECT_EQ(lirava->WaitForExit(10000), 0) << lirava->Output();
    EXPECT_NE(lirava->Output().find("   waiting for player to stop.\n"), std::string::npos);
}

TEST_F(SteeredPlaybackTest, CommandsSentTogetherAllTakeEffectInOrder) {
    start();
    // A player command is answered once the player has carried it out.
    EXPECT_EQ(command("play"), "OK\n");
    const std::string first = command("CurrentTitle");
    ASSERT_TRUE(std::regex_match(first, std::regex("0\\d-\\w+\\.mp3\n"))) << first;
    EXPECT_EQ(command("next"), "OK\n");
    const std::string second = command("CurrentTitle");
    EXPECT_NE(second, first);

    // Sent in one go, before the player has taken the first: both act.
    ASSERT_TRUE(client.Send("liravaApp next\nliravaApp pause\n"));
    EXPECT_EQ(client.ReadReply(), "OK\n");
    EXPECT_EQ(client.ReadReply(), "OK\n");
    const std::string third = command("CurrentTitle");
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    const std::string paused_at = command("PlaybackPosition");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(command("PlaybackPosition"), paused_at) << "the pause after next holds";

    // Two clients at once: each "previous" steps back once.
    EcpClient other;
    ASSERT_TRUE(other.Connect(port));
    std::thread second_client([&] { EXPECT_EQ(other.Command("liravaApp previous"), "OK\n"); });
    EXPECT_EQ(command("previous"), "OK\n");
    second_client.join();
    EXPECT_EQ(command("CurrentTitle"), first) << lirava->Output();
}

TEST_F(SteeredPlaybackTest, ABackgroundPlayerGoesOnWithTheLibraryAfterAnAppendedSong) {
    ASSERT_TRUE(make_tone(dir / "short.flac", 1, {"-metadata", "title=Short"}));
    start({"-p"});
    EXPECT_EQ(command("append " + dir / "short.flac"), "file appended\n");
    EXPECT_EQ(command("next"), "OK\n");
    EXPECT_EQ(command("CurrentTitle"), "Short\n") << lirava->Output();
    // Once the appended song is over the library plays on: the program does
    // not end.
    bool library_again = false;
    for (int i = 0; i < 100 && !library_again; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        library_again = std::regex_match(command("CurrentTitle"), std::regex("0\\d-\\w+\\.mp3\n"));
    }
    EXPECT_TRUE(library_again) << lirava->Output();
}

// `next` on the last appended song ends the once queue: its reply comes once
// the library's song has started, so the title asked for at once is that one.
TEST_F(SteeredPlaybackTest, NextPastTheLastAppendedSongAnswersWithTheLibrarysSong) {
    ASSERT_TRUE(make_tone(dir / "long.flac", 30, {"-metadata", "title=Appended"}));
    start({"-p"});
    EXPECT_EQ(command("append " + dir / "long.flac"), "file appended\n");
    EXPECT_EQ(command("next"), "OK\n");
    EXPECT_EQ(command("CurrentTitle"), "Appended\n") << lirava->Output();
    EXPECT_EQ(command("next"), "OK\n");
    EXPECT_TRUE(std::regex_match(command("CurrentTitle"), std::regex("0\\d-\\w+\\.mp3\n")))
        << lirava->Output();
}

TEST_F(SteeredPlaybackTest, PlayQueueOnlyWithAnEmptyPlayQueueStops) {
    start({"-k", "-d", "5"});
    EXPECT_EQ(command("play"), "OK\n");
    EXPECT_TRUE(lirava->WaitForLine("Play pressed but queues are all empty!")) << lirava->Output();
    EXPECT_EQ(command("CurrentFile"), "Player Stopped\n");
}

}  // namespace
