#pragma once
// What a queue tells the program that owns it. The library knows nothing of
// playback or of the program's life: it reports, and the owner acts.

class LiravaQueue;

class LiravaQueueListener {
  public:
    virtual ~LiravaQueueListener() = default;

    // `queue` has no entry left to play (pop found its end); called without
    // the queue's lock. True when playback has been stopped and the queue may
    // start over (a one-shot queue then clears itself); false when the program
    // is ending, and the queue is left as it is.
    virtual bool queue_ended(LiravaQueue* queue) = 0;
    // The entry being played is about to be deleted from `queue`: playback
    // must stop. Called with the queue's lock held: take no queue lock.
    virtual void playing_entry_deleted(LiravaQueue* queue) = 0;
};
