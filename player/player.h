#pragma once
// The player thread: takes the next song from the once queue, the play queue
// or the library, opens a file or HTTP stream for it, queues it on the audio
// player and carries out the state word's commands (pause, play, next,
// previous, stop, exit) until the song ends. Windows and remote commands never
// talk to the audio player: they set the state word, and this thread acts.
//
// The thread sleeps on the application's state condition: a command, the end
// of a song or a volume request wakes it; a stopped or paused player uses no
// processor.

#include <atomic>

#include "app/lirava.h"
#include "app/player_control.h"
#include "platform/audio/cascade_audio_player.h"
#include "platform/core/cascade_stream.h"
#include "platform/core/cascade_thread.h"

class LiravaNotify;

// A new opened stream for `path`: an HTTP stream for addresses beginning with
// "http" (any case), else a file stream. Null, with a message, when it cannot
// be opened.
CascadeStream* initialize_stream(char* path);

class LiravaThread : public CascadeThread, public LiravaPlayerControl {
  public:
    // Plays the queues of `app`, which outlives the thread.
    explicit LiravaThread(LiravaApp& app) : d_app(app) {}
    // Joins the thread (the owner sets STATE_EXIT first).
    ~LiravaThread() override;

    void start() override { Start(false); }
    void wait_until_finished() override { WaitUntilFinished(); }
    _object* get_next_song_in_queue() override;
    // Hands the volume to the player thread, which applies it.
    void set_volume(unsigned short volume) override;

  protected:
    void ThreadProc() override;

  private:
    // What ended a song's playback loop.
    enum class SongEnd { OVER, EXIT };

    // Makes `entry` (or none) the song taken; without one, nothing plays
    // any more (the song described as playing is cleared).
    void take_song(_object* entry);
    // Takes the song to play into d_song: back from the active queue after
    // "previous", else popped from the first queue that has songs. False when
    // every queue is empty (playback then stops, or the program ends with -x).
    bool choose_song();
    // Starts d_song on the audio player: true when it was queued. A song
    // whose stream cannot be opened returns false at once; one the audio
    // player refuses after a wait of five seconds (cut short by exit).
    bool start_song();
    // Carries out the queued commands and the state word's pause and play
    // until the song is over (a "next" or "previous" ends it at once) or the
    // program exits.
    SongEnd play_song();
    // Takes one queued command while no song plays; false when none waits.
    // "play", "next" and "previous" start playback ("previous" goes back).
    bool take_idle_command();
    // Reports the command that asked for the song just started (or tried),
    // if any, as done.
    void acknowledge_start();
    // Decodes the cover art of `song` (a copy of the record taken under its
    // queue's lock) into plain memory and hands it to the application for
    // the screen: no queue lock is held while it is decoded, and no SDL
    // object is made or freed on this thread.
    void load_cover_art(const _obj_info& song);
    // Applies a volume handed over by set_volume, if any.
    void apply_volume();
    // Marks the entry played and no longer playing.
    void finish_song();
    // After a song's end: a good end clears the count of failures, a bad one
    // counts (count_failure).
    void count_result();
    // Counts a song that could not be played; after a whole pass of the
    // queue without a playable song, stops playback with a message.
    void count_failure();
    // Sleeps `ms` milliseconds, or less when the program exits.
    void pause_unless_exit(long ms);

    LiravaApp& d_app;
    std::atomic<_object*> d_song{nullptr};
    // Created and deleted by ThreadProc, used by it alone.
    CascadeAudioPlayer* d_audio = nullptr;
    LiravaNotify* d_client = nullptr;
    bool d_paused = false;
    bool d_un_pop = false;
    // The command that is done once the next song has started; 0 when none.
    uint64_t d_start_ack = 0;
    // Songs in a row that could not be played, and the queue they came from.
    long d_failures = 0;
    LiravaQueue* d_failing_queue = nullptr;
    // A volume asked for and not yet applied; -1 when none.
    std::atomic<int> d_wanted_volume{-1};
};
