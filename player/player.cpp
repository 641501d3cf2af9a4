#include "player/player.h"

#include <strings.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/cascade_file.h"
#include "platform/net/cascade_http_stream.h"
#include "player/notify.h"

namespace {

// The value the audio player is given with every stream.
constexpr unsigned long QUEUE_FLAGS = 3;
// The id the client is given with every stream.
constexpr unsigned long STREAM_ID = 1;
// With -p the scanner gets this long to find songs before playback starts.
constexpr long START_DELAY_MS = 2000;
// After pop found the end of a queue.
constexpr long EMPTY_POP_DELAY_MS = 1000;
// After the audio player refused a stream.
constexpr long REFUSED_DELAY_MS = 5000;

constexpr unsigned long PLAYER_COMMANDS = STATE_COMMANDS | STATE_EXIT;

// `entry` is still the entry `queue` popped last (an edit or a rescan may
// have removed it since).
bool is_current(LiravaQueue* queue, const _object* entry) REQUIRES(queue->d_mutex) {
    return queue->d_current >= 0 && queue->d_current < queue->d_num_songs &&
           queue->d_song_list[queue->d_current] == entry;
}

}  // namespace

CascadeStream* initialize_stream(char* path) {
    if (strncasecmp(path, "http", 4) == 0) {
        LIRAVA_LOG(player_domain, 9, "Initializing HTTP stream for input.\n");
        auto stream = std::make_unique<CascadeHTTPStream>();
        if (stream->Open(path)) return stream.release();
    } else {
        LIRAVA_LOG(player_domain, 9, "Initializing file stream for input.\n");
        CascadeFile file;
        file.SetName(path);
        auto stream = std::make_unique<CascadeFileStream>();
        if (stream->Open(file)) return stream.release();
    }
    LIRAVA_LOG(player_domain, LOG_ALWAYS, "initialize_stream: Failed to open %s\n", path);
    return nullptr;
}

LiravaThread::~LiravaThread() {
    WaitUntilFinished();
}

_object* LiravaThread::get_next_song_in_queue() {
    LiravaQueue* queue = d_app.d_active_q;
    return queue ? queue->get_next() : nullptr;
}

void LiravaThread::set_volume(unsigned short volume) {
    d_wanted_volume = volume;
    d_app.wake_state_waiters();
}

void LiravaThread::apply_volume() {
    int volume = d_wanted_volume.exchange(-1);
    if (volume < 0) return;
    if (!d_audio->SetVolume(static_cast<unsigned short>(volume)))
        LIRAVA_LOG(player_domain, LOG_ALWAYS, "Lirava: Failed to change volume to %u\n",
                   static_cast<unsigned>(volume));
}

void LiravaThread::pause_unless_exit(long ms) {
    d_app.wait_state([](unsigned long word) { return (word & STATE_EXIT) != 0; }, ms);
}

void LiravaThread::ThreadProc() {
    LIRAVA_LOG(player_domain, 2, "LiravaThread: Player thread started\n");
    take_song(nullptr);
    auto audio = std::make_unique<CascadeAudioPlayer>();
    auto client = std::make_unique<LiravaNotify>(d_app);
    if (!audio->Open(client.get())) {
        LIRAVA_LOG(player_domain, LOG_ALWAYS, "Failed to open audio device, is Sonata running?\n");
        d_app.Terminate(1);
        return;
    }
    d_audio = audio.get();
    d_client = client.get();
    if (d_app.is_state(STATE_PLAY)) pause_unless_exit(START_DELAY_MS);

    for (;;) {
        if (d_app.is_state(STATE_EXIT)) {
            LIRAVA_LOG(player_domain, 2, "Clean up and shutdown audio player...\n");
            if (d_audio->IsPlaying()) d_audio->Stop();
            break;
        }
        LIRAVA_LOG(player_domain, 10, "Top of main player while loop state = 0x%lx\n",
                   d_app.state());
        apply_volume();
        unsigned long word = d_app.wait_state([this](unsigned long state) {
            return (state & (STATE_EXIT | STATE_COMMANDS)) || !(state & STATE_STOP) ||
                   d_wanted_volume >= 0;
        });
        if (word & STATE_EXIT) {
            LIRAVA_LOG(player_domain, 2, "Player thread exiting...\n");
            break;
        }
        // After a "next" or "previous" the song it asks for starts first: the
        // commands sent after it are for that song.
        if (d_start_ack == 0 && take_idle_command()) continue;
        if (word & STATE_STOP) {
            // A stop sent after a "next" before its song started: that song
            // is not started, and the commands after it are taken next.
            acknowledge_start();
            continue;  // or woken for the volume
        }

        const bool chosen = choose_song();
        if (!chosen) {
            acknowledge_start();
            continue;
        }
        if (!d_song) {
            // The end of a queue: a "next" that led here is answered by the
            // song the following queue starts after the pause, or by the
            // stop or empty queues found then.
            pause_unless_exit(EMPTY_POP_DELAY_MS);
            d_app.d_active_q = nullptr;
            continue;
        }
        const bool started = start_song();
        acknowledge_start();
        if (!started) continue;
        SongEnd end = play_song();
        // Before anything that takes a queue's lock: a deletion waiting for
        // the entry to stop playing may hold it.
        finish_song();
        if (end == SongEnd::EXIT) break;
        count_result();
    }
    // Nobody waits for a command any more: their replies go now.
    d_app.abandon_commands();
    // The audio player reports nothing more once closed; the client, which
    // may still hold a stream, goes after it.
    audio->Close();
    d_audio = nullptr;
    d_client = nullptr;
    audio.reset();
    client.reset();
}

void LiravaThread::take_song(_object* entry) {
    d_song = entry;
    if (!entry) d_app.d_now_playing.clear();
}

bool LiravaThread::choose_song() {
    LIRAVA_LOG(player_domain, 10, "Looking for next song to play\n");
    if (d_un_pop) {
        d_un_pop = false;
        LiravaQueue* queue = d_app.d_active_q;
        if (!queue) {
            take_song(nullptr);
            return true;
        }
        LIRAVA_LOG(player_domain, 10, "Un-popping song from queue %s\n",
                   printable(queue->get_queue_name()));
        take_song(queue->un_pop());
        return true;
    }

    LiravaQueue* queue = d_app.d_playback.queue_to_play();
    if (!queue) {
        LIRAVA_LOG(player_domain, 5, "Play pressed but queues are all empty!\n");
        d_app.d_active_q = nullptr;
        d_app.set_state(STATE_STOP);
        if (d_app.d_exit_when_done) d_app.Terminate(0);
        return false;
    }
    d_app.d_active_q = queue;
    LIRAVA_LOG(player_domain, 10, "Popping song from queue %s\n",
               printable(queue->get_queue_name()));
    take_song(queue->pop());
    return true;
}

bool LiravaThread::start_song() {
    LiravaQueue* queue = d_app.d_active_q;
    _object* entry = d_song;
    if (!queue || !entry) return false;
    // The entry is marked playing only under the second hold of the queue's
    // lock below: between the two holds an edit or a rescan may free it, and
    // one that finds it playing waits for the player holding the lock, which
    // the player would then wait for.
    _obj_info* song = nullptr;
    const char* codec = nullptr;
    std::string path;
    bool mp3 = false;
    {
        CascadeLock guard(queue->d_mutex);
        // An edit may have removed the entry between the pop and this lock.
        if (!is_current(queue, entry) || !entry->info) {
            LIRAVA_LOG(player_domain, 4,
                       "Player: the song popped was removed, taking the next one\n");
            take_song(nullptr);
            return false;
        }
        song = entry->info;
        LIRAVA_LOG(player_domain, 5, "Popped song %s from queue\n", printable(song->title));
        unsigned long type = song->flags & SONG_TYPE_MASK;
        codec = d_app.d_file_types.get_extension_by_id(type);
        if (!codec) {
            LIRAVA_LOG(player_domain, LOG_ALWAYS, "Failed to get file type encoding key for %lu\n",
                       type);
            codec = "MP3";
        }
        mp3 = d_app.is_mp3(song);
        path = song->path.str();
        LIRAVA_LOG(player_domain, 2, "Now Playing: %s\n", path.c_str());
    }
    // An MP3's bitrate, and its duration where an older database has none,
    // come from its audio: read once, not under the queue's lock.
    unsigned long measured_ms = 0;
    long bitrate = 0;
    if (mp3) LiravaApp::measure_mp3(path.c_str(), &measured_ms, &bitrate);

    // Opening an HTTP stream may take seconds: not under the queue's lock,
    // which the screen and the remote commands need meanwhile.
    std::unique_ptr<CascadeStream> stream(initialize_stream(path.data()));
    if (!stream) {
        count_failure();
        return false;
    }
    bool queued;
    _obj_info record{};  // what the cover art is found from
    {
        CascadeLock guard(queue->d_mutex);
        if (!is_current(queue, entry) || entry->info != song) {
            LIRAVA_LOG(player_domain, 4,
                       "Player: the song popped was removed, taking the next one\n");
            take_song(nullptr);
            return false;
        }
        LiravaQueue::set_playing(entry);
        CascadeStream* handed = stream.release();
        d_client->set_stream(handed, STREAM_ID);
        if (song->duration == 0 && measured_ms > 0) song->duration = measured_ms;
        LIRAVA_LOG(player_domain, 9, "Player: Initializing track time\n");
        LIRAVA_LOG(player_domain, 5, "Song duration: %ld\n", static_cast<long>(song->duration));
        d_app.d_now_playing.start(*song, codec, song->duration, bitrate);
        LIRAVA_LOG(player_domain, 3, "Player: Queuing stream of type %s (%u)\n", codec,
                   song->flags);
        queued = d_audio->QueueStream(handed, codec, QUEUE_FLAGS);
        if (queued) song->track += TRACK_PLAY_COUNT_ONE;
        d_paused = false;
        record = *song;
    }
    if (!queued) {
        LIRAVA_LOG(player_domain, 4, "QueueStream failed, skip to next song\n");
        if (!d_audio->IsStopped()) d_audio->Stop();
        delete d_client->take_back_stream();
        finish_song();
        count_failure();
        d_app.wait_state([](unsigned long word) { return (word & PLAYER_COMMANDS) != 0; },
                         REFUSED_DELAY_MS);
        return false;
    }
    ++d_app.d_songs_played;
    load_cover_art(record);
    return true;
}

void LiravaThread::load_cover_art(const _obj_info& song) {
    CascadePixels art;
    d_app.d_cover_art.get_album_art(&song, &art);
    d_app.set_album_art(std::move(art));
}

LiravaThread::SongEnd LiravaThread::play_song() {
    bool stopping = false;
    auto has_work = [this](unsigned long word) {
        return d_client->is_playback_over() || d_wanted_volume >= 0 ||
               (word & (STATE_EXIT | STATE_COMMANDS)) || ((word & STATE_PAUSE) && !d_paused) ||
               ((word & STATE_PLAY) && d_paused);
    };
    while (!d_client->is_playback_over()) {
        apply_volume();
        unsigned long word = d_app.state();
        if (word & STATE_EXIT) {
            LIRAVA_LOG(player_domain, 4, "Player: Exit event, stop playing.\n");
            d_audio->Stop();
            return SongEnd::EXIT;
        }
        // Pause and play are states: the last one sent holds.
        if ((word & STATE_PAUSE) && !d_paused) {
            if (d_audio->IsPlaying()) d_audio->Pause();
            d_paused = true;
        } else if ((word & STATE_PLAY) && d_paused) {
            if (d_audio->IsPaused()) d_audio->Resume();
            d_paused = false;
        }
        // Next, previous and stop are events: each one sent acts once.
        unsigned long command = 0;
        uint64_t sequence = 0;
        if (d_app.take_command(&command, &sequence)) {
            if (command == STATE_NEXT || command == STATE_PREVIOUS) {
                if (!d_audio->IsStopped()) d_audio->Stop();
                d_un_pop = command == STATE_PREVIOUS;
                d_app.replace_state(STATE_NEXT | STATE_PREVIOUS, STATE_PLAY);
                d_start_ack = sequence;
                // The commands after this one are for the next song: none is
                // taken until this one's end has been reported.
                d_app.wait_state([this](unsigned long state) {
                    return d_client->is_playback_over() || (state & STATE_EXIT);
                });
                continue;
            }
            if (command == STATE_STOP && !stopping) {
                if (!d_audio->IsStopped()) d_audio->Stop();
                stopping = true;
            }
            d_app.command_done(sequence);
            continue;
        }
        d_app.wait_state(has_work);
    }
    LIRAVA_LOG(player_domain, 10, "Audio player has finished playing song\n");
    if (!d_audio->IsStopped()) {
        LIRAVA_LOG(player_domain, 10, "Waiting for player to stop...\n");
        d_audio->Stop();
    }
    return SongEnd::OVER;
}

bool LiravaThread::take_idle_command() {
    unsigned long command = 0;
    uint64_t sequence = 0;
    if (!d_app.take_command(&command, &sequence)) return false;
    if (command == STATE_PREVIOUS) d_un_pop = true;
    // A command that starts playback is done once the song it chose has
    // started (or could not); the others are done at once.
    const bool starts = (command & (STATE_PLAY | STATE_NEXT | STATE_PREVIOUS)) != 0;
    if (starts) d_app.replace_state(STATE_NEXT | STATE_PREVIOUS, STATE_PLAY);
    if (starts && !d_app.is_state(STATE_STOP))
        d_start_ack = sequence;
    else
        d_app.command_done(sequence);
    return true;
}

void LiravaThread::acknowledge_start() {
    if (d_start_ack == 0) return;
    d_app.command_done(d_start_ack);
    d_start_ack = 0;
}

void LiravaThread::finish_song() {
    if (_object* entry = d_song) LiravaQueue::finish_playing(entry);
}

void LiravaThread::count_result() {
    long result = d_app.d_playback_result;
    if (result == CascadeAudioPlayer::PLAYBACK_OK ||
        result == CascadeAudioPlayer::PLAYBACK_STOPPED) {
        d_failures = 0;
    } else {
        count_failure();
    }
}

void LiravaThread::count_failure() {
    LiravaQueue* queue = d_app.d_active_q;
    if (!queue) return;
    if (queue != d_failing_queue) {
        d_failing_queue = queue;
        d_failures = 0;
    }
    long songs = queue->get_num_nodes();
    if (++d_failures < songs) return;
    LIRAVA_LOG(player_domain, LOG_ALWAYS,
               "Player: none of the %ld songs of %s could be played; stopping.\n", songs,
               printable(queue->get_queue_name()));
    d_failures = 0;
    d_app.set_state(STATE_STOP);
}
