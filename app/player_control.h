#pragma once
// What the application and its remote commands need of the player thread,
// which lives in the layer above (player/): the program's entry creates it
// through the factory it gives the application.

#include <functional>
#include <memory>

#include "library/queue.h"

class LiravaApp;

class LiravaPlayerControl {
  public:
    virtual ~LiravaPlayerControl() = default;
    // Starts the player's thread.
    virtual void start() = 0;
    // Waits until the thread has ended (after STATE_EXIT).
    virtual void wait_until_finished() = 0;
    // The entry the active queue would give next, or null.
    virtual _object* get_next_song_in_queue() = 0;
    // Asks the audio player for the output volume `volume` (0..100); a
    // refusal is printed. Nothing without an audio player.
    virtual void set_volume(unsigned short volume) = 0;
};

// Makes the player for `app`; set by the program before the run loop starts.
using LiravaPlayerFactory = std::function<std::unique_ptr<LiravaPlayerControl>(LiravaApp&)>;
