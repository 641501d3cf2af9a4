#pragma once
// The player's marks on an entry, and the wait of a deletion for the player
// to leave the entry it plays.

#include "library/queue.h"

// Returns once NODE_PLAYING is clear on `node`. Woken by
// LiravaQueue::clear_playing and finish_playing; looks again every 100 ms in
// case the flag was cleared another way. May be called holding a queue lock:
// the player clears the flag without one.
void wait_until_not_playing(_object* node);
