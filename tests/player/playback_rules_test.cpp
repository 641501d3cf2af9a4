// The playback rules as one table, through the playback control and the real
// player thread (SDL's dummy audio device): from a state (which queues have
// songs, what plays, -k, repeat) a command leads to the queue that plays, the
// song it plays and the state shown.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/lirava.h"
#include "library/library_text.h"
#include "player/player.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/temp_dir.h"

namespace {

// How long a command may take to be carried out before the row fails.
constexpr auto COMMAND_LIMIT = std::chrono::seconds(10);

enum class Start { STOPPED, PLAYING, PAUSED };
enum class Command { PLAY, PAUSE, PLAY_OR_PAUSE, STOP, NEXT, PREVIOUS, PLAY_THIS };
enum class Shown { STOP, PLAY, PAUSE };

struct Row {
    const char* name;
    // Songs in the library, the play queue and the once queue: their titles
    // are L1.., P1.., O1...
    int library, play, once;
    bool play_queue_only;  // -k
    bool repeat;           // of the library and the play queue
    Start start;           // reached by play (and pause) before the command
    Command command;
    // Expected: the queue playing ("library", "play", "once" or "" for none),
    // the song's title ("" for none) and the state shown.
    const char* queue;
    const char* title;
    Shown shown;
};

const Row ROWS[] = {
    {"PlayStartsTheLibrary", 3, 0, 0, false, true, Start::STOPPED, Command::PLAY, "library", "L1",
     Shown::PLAY},
    {"PlayStartsThePlayQueueFirst", 3, 2, 0, false, true, Start::STOPPED, Command::PLAY, "play",
     "P1", Shown::PLAY},
    {"PlayStartsTheOnceQueueFirst", 3, 2, 2, false, true, Start::STOPPED, Command::PLAY, "once",
     "O1", Shown::PLAY},
    {"PlayWithoutTheLibraryUnderK", 3, 0, 0, true, true, Start::STOPPED, Command::PLAY, "", "",
     Shown::STOP},
    {"PlayTakesThePlayQueueUnderK", 3, 2, 0, true, true, Start::STOPPED, Command::PLAY, "play",
     "P1", Shown::PLAY},
    {"PlayWithEveryQueueEmpty", 0, 0, 0, false, true, Start::STOPPED, Command::PLAY, "", "",
     Shown::STOP},
    {"PlayWhilePlayingChangesNothing", 3, 0, 0, false, true, Start::PLAYING, Command::PLAY,
     "library", "L1", Shown::PLAY},
    {"PauseWhilePlaying", 3, 0, 0, false, true, Start::PLAYING, Command::PAUSE, "library", "L1",
     Shown::PAUSE},
    {"PauseWhileStoppedChangesNothing", 3, 0, 0, false, true, Start::STOPPED, Command::PAUSE, "",
     "", Shown::STOP},
    {"PlayResumesAPause", 3, 0, 0, false, true, Start::PAUSED, Command::PLAY, "library", "L1",
     Shown::PLAY},
    {"PlayKeyPausesWhilePlaying", 3, 0, 0, false, true, Start::PLAYING, Command::PLAY_OR_PAUSE,
     "library", "L1", Shown::PAUSE},
    {"PlayKeyResumesAPause", 3, 0, 0, false, true, Start::PAUSED, Command::PLAY_OR_PAUSE, "library",
     "L1", Shown::PLAY},
    {"StopWhilePlaying", 3, 0, 0, false, true, Start::PLAYING, Command::STOP, "library", "L1",
     Shown::STOP},
    {"NextInTheLibrary", 3, 0, 0, false, true, Start::PLAYING, Command::NEXT, "library", "L2",
     Shown::PLAY},
    {"NextInThePlayQueue", 3, 2, 0, false, true, Start::PLAYING, Command::NEXT, "play", "P2",
     Shown::PLAY},
    {"NextWhileStoppedStartsPlayback", 3, 0, 0, false, true, Start::STOPPED, Command::NEXT,
     "library", "L1", Shown::PLAY},
    {"NextAtTheEndOfTheOnceQueueGoesToThePlayQueue", 3, 2, 1, false, true, Start::PLAYING,
     Command::NEXT, "play", "P1", Shown::PLAY},
    {"NextAtTheEndOfThePlayQueueWithRepeatStartsOver", 0, 2, 0, false, true, Start::PLAYING,
     Command::NEXT, "play", "P2", Shown::PLAY},
    {"PreviousFromTheFirstSongWrapsToTheLast", 3, 0, 0, false, true, Start::PLAYING,
     Command::PREVIOUS, "library", "L3", Shown::PLAY},
    {"PlayThisWhilePlayingGivesWay", 3, 0, 0, false, true, Start::PLAYING, Command::PLAY_THIS,
     "once", "O1", Shown::PLAY},
    {"PlayThisWhileStoppedStartsIt", 3, 0, 0, false, true, Start::STOPPED, Command::PLAY_THIS,
     "once", "O1", Shown::PLAY},
};

class PlaybackRules : public testing::TestWithParam<Row> {
  protected:
    static void SetUpTestSuite() {
        songs_dir = new TempDir();
        if (!make_tone(*songs_dir / "tone.mp3", 30)) return;
        for (const char* prefix : {"L", "P", "O"})
            for (int i = 1; i <= 3; ++i)
                std::filesystem::copy_file(*songs_dir / "tone.mp3",
                                           *songs_dir / (prefix + std::to_string(i) + ".mp3"));
    }
    static void TearDownTestSuite() {
        delete songs_dir;
        songs_dir = nullptr;
    }

    PlaybackRules() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app.create_queues();
        app.d_file_types.add_codec("MP3", "mp3");
        app.d_root_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        source->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    }
    ~PlaybackRules() override {
        if (player) {
            app.set_state(STATE_EXIT);
            player->wait_until_finished();
            app.d_player = nullptr;
        }
        delete_queues_and_records({source});
    }

    // A record of the song `title`, filed in `queue`.
    void add(LiravaQueue* queue, const std::string& title) {
        _obj_info* info = queue->alloc_song_info((*songs_dir / (title + ".mp3")).c_str());
        info->title = pool_text(title.c_str());
        info->artist = pool_text("Band");
        info->album = pool_text("Album");
        info->flags |= static_cast<uint32_t>(LiravaFileTypes::extension_id("MP3"));
        queue->add_child_node(info, nullptr);
    }
    // Files the row's songs: the play queue's are copies of entries of
    // another queue, as the browse window makes them.
    void fill(const Row& row) {
        for (int i = 1; i <= row.library; ++i) add(app.d_root_q, "L" + std::to_string(i));
        for (int i = 1; i <= row.once; ++i) add(app.d_once_q, "O" + std::to_string(i));
        for (int i = 1; i <= row.play; ++i) add(source, "P" + std::to_string(i));
        _object* all = source->get_head()->child;
        for (_object* song = all ? all->child : nullptr; song; song = song->next)
            app.d_play_q->copy_child_node(app.d_play_q->get_head(), song, source);
        app.d_play_queue_only = row.play_queue_only;
        app.d_playback.set_repeat(row.repeat);
    }
    // Carries out `command` and waits until the player reports it done.
    void run(Command command) {
        LiravaPlaybackControl& control = app.d_playback;
        uint64_t sequence = 0;
        switch (command) {
            case Command::PLAY: sequence = control.play(); break;
            case Command::PAUSE: sequence = control.pause(); break;
            case Command::PLAY_OR_PAUSE: sequence = control.play_or_pause(); break;
            case Command::STOP: sequence = control.stop(); break;
            case Command::NEXT: sequence = control.next(); break;
            case Command::PREVIOUS: sequence = control.previous(); break;
            case Command::PLAY_THIS: sequence = control.play_queued_entry(); break;
        }
        if (sequence == 0) return;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> carried_out = done->get_future();
        app.when_command_done(sequence, [done] { done->set_value(); });
        ASSERT_EQ(carried_out.wait_for(COMMAND_LIMIT), std::future_status::ready);
    }
    std::string playing_queue() {
        LiravaQueue* queue = app.d_active_q;
        if (!queue) return "";
        if (queue == app.d_root_q) return "library";
        return queue == app.d_play_q ? "play" : "once";
    }
    std::string playing_title() {
        std::optional<NowPlayingSong> song = app.d_now_playing.song();
        return song && song->title ? *song->title : "";
    }
    Shown shown() {
        if (app.is_state(STATE_PAUSE)) return Shown::PAUSE;
        return app.is_state(STATE_PLAY) ? Shown::PLAY : Shown::STOP;
    }

    static TempDir* songs_dir;
    LiravaApp app;
    LiravaQueue* source = new LiravaQueue("Browsed", QUEUE_REPEAT);
    std::unique_ptr<LiravaThread> player;
};

TempDir* PlaybackRules::songs_dir = nullptr;

TEST_P(PlaybackRules, CommandFromState) {
    const Row& row = GetParam();
    if (!std::filesystem::exists(*songs_dir / "L1.mp3")) GTEST_SKIP() << "ffmpeg is missing";
    fill(row);
    app.set_state(STATE_STOP);
    player = std::make_unique<LiravaThread>(app);
    app.d_player = player.get();
    player->start();
    if (row.start != Start::STOPPED) {
        ASSERT_NO_FATAL_FAILURE(run(Command::PLAY));
    }
    if (row.start == Start::PAUSED) {
        ASSERT_NO_FATAL_FAILURE(run(Command::PAUSE));
    }
    if (row.command == Command::PLAY_THIS) {
        // The entry put at the head of the once queue, as the browse window does.
        add(app.d_once_q, "O1");
    }
    ASSERT_NO_FATAL_FAILURE(run(row.command));
    // The end of the once queue reports the "next" done with no song taken;
    // the hand-over to the next queue follows after the player's pause at an
    // empty queue.
    for (int i = 0; i < 50 && (playing_queue() != row.queue || playing_title() != row.title); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(playing_queue(), row.queue);
    EXPECT_EQ(playing_title(), row.title);
    EXPECT_EQ(shown(), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackRules, testing::ValuesIn(ROWS),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
