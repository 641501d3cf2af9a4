#pragma once
// The one place that decides what the player's controls do: play, pause,
// stop, next, previous, play-this-entry, shuffle, repeat and volume, and
// which queue plays. The remote's keys, the windows and the control channel
// all call it; it hands the player thread commands through the
// application's command queue (LiravaApp::send_command), so none is lost.

#include <cstdint>

class LiravaApp;
class LiravaQueue;

class LiravaPlaybackControl {
  public:
    // Steers `app`'s player; `app` outlives the control.
    explicit LiravaPlaybackControl(LiravaApp& app) : d_app(app) {}
    LiravaPlaybackControl(const LiravaPlaybackControl&) = delete;
    LiravaPlaybackControl& operator=(const LiravaPlaybackControl&) = delete;

    // Each returns the sequence number of the command sent (see
    // LiravaApp::when_command_done), or 0 when it sends none.
    // Resumes a paused song or starts playback; nothing while playing.
    uint64_t play();
    // Pauses the song playing; nothing unless playing.
    uint64_t pause();
    // The play key: pauses while playing, else plays.
    uint64_t play_or_pause();
    uint64_t stop();
    uint64_t next();
    uint64_t previous();
    // Plays the entry just put at the head of the once queue: the song
    // playing gives way to it, or playback starts with it.
    uint64_t play_queued_entry();

    // Shuffle turns the library's and the play queue's order random; repeat
    // makes them start over at their end. The once queue plays what it was
    // given once, in the order given.
    void toggle_shuffle();
    void toggle_repeat();
    void set_shuffle(bool on);
    void set_repeat(bool on);
    // Shuffle in rounds (each song once a round) or by fresh draws, on the
    // library and the play queue.
    void set_shuffle_rounds(bool on);
    // Hands `volume` (0..100) to the player; nothing without one.
    void set_volume(unsigned short volume);

    // The queue a song is taken from next: the once queue, else the play
    // queue, else the library (never with -k), the first that has entries;
    // null when none has. Any thread.
    LiravaQueue* queue_to_play() const;
    // True when a queue that plays after `queue` (see queue_to_play) has
    // entries.
    bool has_songs_after(const LiravaQueue* queue) const;

  private:
    // The first queue from place `from` of the order (once, play, library
    // unless -k) that has entries; null when none has.
    LiravaQueue* first_with_songs(int from) const;

    LiravaApp& d_app;
};
