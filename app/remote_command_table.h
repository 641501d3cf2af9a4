#pragma once
// The control channel's commands ("liravaApp WORD ARGS..."), one table of
// name, handler and help line, from which "help" is made.

#include <cstdint>
#include <functional>
#include <string>

#include "app/now_playing.h"
#include "platform/core/cascade_string.h"
#include "platform/core/cascade_token_array.h"

class LiravaApp;

// What a command leaves to do once its reply text is set.
struct RemoteOutcome {
    // A player command sent (its sequence number): the reply waits until the
    // player has carried it out; 0 when none was sent.
    uint64_t player_command = 0;
    // Work that may take long (a network fetch): the reply waits until it is
    // done, and it runs away from the framework thread. Empty when none.
    std::function<void()> slow_work;
};

// One command being carried out.
struct RemoteCall {
    LiravaApp& app;
    const CascadeString& command;  // the whole line
    const CascadeTokenArray& tokens;
    // The song playing (see LiravaNowPlaying); null when none is.
    const NowPlayingSong* song;
    CascadeString& reply;  // "OK" unless the handler says otherwise
};

struct RemoteCommand {
    const char* name;  // matched ignoring case
    RemoteOutcome (*handler)(RemoteCall& call);
    const char* help;  // its line of "help"
};

// The command named `word` (any case); null for an unknown word.
const RemoteCommand* find_remote_command(const char* word);

// The reply of "help": a heading and every command's help line, in the
// table's order.
std::string remote_help_text();
