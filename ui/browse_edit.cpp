// What the browse window does to the queues: queueing and dequeueing library
// entries, playing one at once, and carrying out the edit dialog's choice on
// the play queue.

#include <mutex>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/playing_marks.h"
#include "ui/browse.h"

namespace {

// The entry of `root`'s subtree being played, or null. Needs the lock of
// the queue that holds `root`.
_object* playing_entry_below(_object* root) {
    if (node_has(root, NODE_PLAYING)) return root;
    for (_object* child = root->child; child; child = child->next) {
        if (_object* playing = playing_entry_below(child)) return playing;
    }
    return nullptr;
}

// Stops playback when an entry of `root`'s subtree (null: the whole queue)
// is being played, and returns once the player has left it. The wait holds
// no queue lock: the player takes the queue's lock on its way to the audio
// player. Only the framework thread frees nodes of the play queue, so the
// entry outlives the wait.
void stop_playing_below(LiravaApp& app, LiravaQueue& queue, _object* root) {
    _object* playing;
    {
        CascadeLock guard(queue.d_mutex);
        playing = playing_entry_below(root ? root : queue.get_head());
    }
    if (!playing) return;
    LIRAVA_LOG(ui_domain, 4, "  selected node is currently playing!.\n");
    app.d_playback.stop();
    LIRAVA_LOG(ui_domain, 4, "    Waiting for player to stop...\n");
    wait_until_not_playing(playing);
}

}  // namespace

void LiravaBrowse::toggle_queued() {
    LiravaQueue* play = d_app.d_play_q;
    if (!play || play == d_queue) return;
    _object* entry;
    bool queued;
    std::string title;
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        entry = d_current;
        if (!entry) return;
        queued = node_has(entry, NODE_QUEUED);
        title = node_title_text(entry);
    }
    if (!queued) {
        LIRAVA_LOG(ui_domain, 4, "Enqueuing object %s\n", title.c_str());
        play->copy_child_node(play->get_head(), entry, d_queue);
    } else {
        _object* copy;
        {
            CascadeLock guard(play->d_mutex);
            copy = entry->link;
        }
        if (copy) {
            stop_playing_below(d_app, *play, copy);
            // Unlinks the pair and clears NODE_QUEUED on the library entry.
            play->delete_node(copy);
        } else {
            CascadeLock guard(play->d_mutex);
            node_flags_clear(entry, NODE_QUEUED);
        }
    }
    Redraw();
}

void LiravaBrowse::play_now() {
    LiravaQueue* once = d_app.d_once_q;
    if (!once) return;
    _object* entry;
    std::string title;
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        entry = d_current;
        if (entry) title = node_title_text(entry);
    }
    if (!entry) return;
    LIRAVA_LOG(ui_domain, 4, "Forcing playback of (Queuing) %s\n", title.c_str());
    once->copy_child_node(once->get_head(), entry, d_queue);
    d_app.d_playback.play_queued_entry();
    Redraw();
}

bool LiravaBrowse::carry_out_edit(long action) {
    if (!d_current && action != EDIT_CLEAR_ALL) return false;
    switch (action) {
        case EDIT_MOVE_UP: move_current(0); return false;
        case EDIT_MOVE_DOWN: move_current(1); return false;
        case EDIT_DELETE: return delete_current();
        case EDIT_CLEAR_ALL: clear_all(); return true;
        default: return false;
    }
}

void LiravaBrowse::move_current(unsigned long down) {
    _object* entry = d_current;
    {
        CascadeLock guard(d_queue->d_mutex);
        if (!down) {
            if (entry == d_top) return;
            if (entry == d_page_head) d_page_head = previous_entry(entry);
            if (d_top->next == entry) d_top = d_page_head = entry;
        } else {
            if (!entry->next) return;
            _object* tail = compute_page_tail();
            if (entry == d_page_head) {
                if (d_page_head == d_top) d_top = entry->next;
                d_page_head = entry->next;
            } else if (entry == tail) {
                // The page scrolls one row so the entry stays in sight.
                d_page_head = d_page_head->next;
            }
        }
        d_page_tail = nullptr;
    }
    d_queue->move_node(entry, down);
    CascadeLock guard(d_queue->d_mutex);
    sync_with_tree();
}

bool LiravaBrowse::delete_current() {
    _object* entry = d_current;
    bool empty = false;
    {
        CascadeLock guard(d_queue->d_mutex);
        _object* before = previous_entry(entry);
        if (entry == d_top) d_top = entry->next;
        if (entry == d_page_head) d_page_head = entry->next ? entry->next : before;
        if (entry->next || d_top) {
            d_current = entry->next ? entry->next : before;
        } else {
            d_top = d_page_head = d_current = nullptr;
            empty = true;
        }
        if (entry == d_last) d_last = before;
        d_page_tail = nullptr;
    }
    stop_playing_below(d_app, *d_queue, entry);
    d_queue->delete_node(entry);
    CascadeLock guard(d_queue->d_mutex);
    sync_with_tree();
    return empty;
}

void LiravaBrowse::clear_all() {
    forget_list();
    if (d_app.is_state(STATE_PLAY)) d_app.d_playback.stop();
    stop_playing_below(d_app, *d_queue, nullptr);
    d_queue->clear_queue(0);
}
