// The player's command queue: commands from keys, windows and the control
// channel reach the player thread in order, and their senders learn when
// each has taken effect.

#include <utility>

#include "app/lirava.h"

// The state word shows the new command at once, before the player has taken it, and a later
// command overwrites it there; d_commands keeps them in order.
uint64_t LiravaApp::send_command(unsigned long command) {
    uint64_t sequence;
    unsigned long word;
    {
        CascadeLock guard(d_state_mutex);
        d_state = (d_state & ~STATE_PLAYER_MASK) | (command & STATE_PLAYER_MASK) | STATE_COMMANDS;
        sequence = ++d_commands_sent;
        d_commands.push_back({sequence, command});
        word = d_state;
    }
    d_state_changed.notify_all();
    if (!(word & STATE_EXIT)) request_redraw();
    return sequence;
}

bool LiravaApp::take_command(unsigned long* command, uint64_t* sequence) {
    CascadeLock guard(d_state_mutex);
    if (d_commands.empty()) return false;
    *command = d_commands.front().command;
    *sequence = d_commands.front().sequence;
    d_commands.pop_front();
    // The bit goes with the last entry, under the same lock, so a command sent meanwhile cannot
    // lose it.
    if (d_commands.empty()) d_state &= ~STATE_COMMANDS;
    return true;
}

void LiravaApp::command_done(uint64_t sequence) {
    // Callbacks are moved out under the lock and run after it, because one that sends a command
    // would lock d_state_mutex again. With 5 done, waiters for 3 and 5 run and one for 6 stays.
    std::vector<std::function<void()>> ready;
    {
        CascadeLock guard(d_state_mutex);
        if (sequence > d_commands_done) d_commands_done = sequence;
        auto waiting = d_command_waiters.begin();
        while (waiting != d_command_waiters.end()) {
            if (waiting->first <= d_commands_done) {
                ready.push_back(std::move(waiting->second));
                waiting = d_command_waiters.erase(waiting);
            } else {
                ++waiting;
            }
        }
    }
    d_state_changed.notify_all();
    for (auto& done : ready) done();
}

void LiravaApp::when_command_done(uint64_t sequence, std::function<void()> done) {
    {
        CascadeLock guard(d_state_mutex);
        // Sequence 0, from a control that sent nothing, fails the first test, so `done` runs at
        // once on the calling thread.
        if (sequence > d_commands_done && d_player && !d_player_ended) {
            d_command_waiters.emplace_back(sequence, std::move(done));
            return;
        }
    }
    done();
}

void LiravaApp::abandon_commands() {
    std::vector<std::pair<uint64_t, std::function<void()>>> waiting;
    {
        CascadeLock guard(d_state_mutex);
        waiting.swap(d_command_waiters);
        // Counts every command sent so far as done; with d_player_ended set, a later wait runs its
        // callback at once.
        d_commands_done = d_commands_sent;
        d_player_ended = true;
    }
    for (auto& [sequence, done] : waiting) done();
}

unsigned long LiravaApp::replace_state(unsigned long bits, unsigned long replacement) {
    unsigned long word;
    {
        CascadeLock guard(d_state_mutex);
        // Test and change share one lock, so a command sent by another thread cannot slip in
        // between and be overwritten.
        if (d_state & bits) d_state = (d_state & ~STATE_PLAYER_MASK) | replacement;
        word = d_state;
    }
    d_state_changed.notify_all();
    if (!(word & STATE_EXIT)) request_redraw();
    return word;
}
