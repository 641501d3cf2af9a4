// The remote commands of the control channel: "liravaApp WORD ARGS..." found
// in the command table and carried out; a player command is answered once the
// player has carried it out, slow work once it is done off the framework
// thread. Also the "background" switch between background mode and the
// screen.

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/lirava.h"
#include "app/remote_command_table.h"
#include "diag/log.h"
#include "library/library_text.h"
#include "platform/core/cascade_token_array.h"

namespace {

// The longest a player command's reply waits for the player to carry it out.
constexpr unsigned long COMMAND_REPLY_LIMIT_MS = 3000;

// A reply that goes once, whichever of its senders comes first.
struct ReplyOnce {
    CascadeApp::ECPReply reply;
    std::string text;
    std::atomic<bool> sent{false};
    void send() {
        if (!sent.exchange(true)) reply(text);
    }
};

}  // namespace

void LiravaApp::list_queue(_obj_info* song, void* text) {
    auto* reply = static_cast<CascadeString*>(text);
    *reply += CascadeString(printable(song->artist)) + "/" + printable(song->album) + "/" +
              printable(song->title) + "\n";
}

void LiravaApp::background() {
    if (d_screen && d_screen->has_main_window()) {
        d_background = 1;
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "De-Activating GUI\n");
        d_screen->close_main_window();
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "Deactivate\n");
        Deactivate();
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "RegisterInactiveKeyInterest\n");
        RegisterInactiveKeyInterest(false);
        return;
    }
    LIRAVA_LOG(app_domain, LOG_ALWAYS, "Activating GUI\n");
    RegisterInactiveKeyInterest(true);
    if (!d_screen) {
        d_background = 1;
        LIRAVA_LOG(app_domain, 2, "This program has no screen: it stays in background mode.\n");
        return;
    }
    // With its window back the program behaves as one started with it: the
    // exit key ends it and the end of a queue stops playback.
    d_background = 0;
    std::string error;
    if (!d_screen->open_main_window(error)) {
        d_background = 1;
        RegisterInactiveKeyInterest(false);
        LIRAVA_LOG(app_domain, LOG_ALWAYS, "Lirava: cannot bring up the main window: %s\n",
                   error.c_str());
    }
}

void LiravaApp::OnECPCommand(const CascadeString& command, CascadeString& reply) {
    RemoteOutcome outcome = run_remote_command(command, reply);
    if (outcome.slow_work) outcome.slow_work();
}

void LiravaApp::OnECPCommandDeferred(const CascadeString& command, ECPReply reply) {
    CascadeString text;
    RemoteOutcome outcome = run_remote_command(command, text);
    if (outcome.player_command == 0 && !outcome.slow_work) {
        reply(text.str());
        return;
    }
    auto once = std::make_shared<ReplyOnce>();
    once->reply = std::move(reply);
    once->text = text.str();
    if (outcome.slow_work) {
        d_slow_work.post([once, work = std::move(outcome.slow_work)] {
            work();
            once->send();
        });
        return;
    }
    // A player that takes too long is not waited for beyond the limit.
    auto timer = std::make_shared<uint64_t>(0);
    *timer = GetRunLoop().AddTimer(COMMAND_REPLY_LIMIT_MS, [this, once, timer] {
        GetRunLoop().CancelTimer(*timer);
        once->send();
    });
    when_command_done(outcome.player_command, [once] { once->send(); });
}

RemoteOutcome LiravaApp::run_remote_command(const CascadeString& command, CascadeString& reply) {
    CascadeTokenArray tokens(command.c_str(), " ");
    const RemoteCommand* found =
        tokens.GetNumTokens() < 2 ? nullptr : find_remote_command(tokens.TokenAt(1).c_str());
    if (!found) {
        reply = CascadeString("Unknown Lirava command: ") + command;
        return {};
    }
    reply = CascadeString("OK");
    if (!d_active_q) d_active_q = d_playback.queue_to_play();
    const std::optional<NowPlayingSong> playing = d_now_playing.song();
    RemoteCall call{*this, command, tokens, playing ? &*playing : nullptr, reply};
    return found->handler(call);
}
