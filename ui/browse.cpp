// The browse window's life, its list and its keys; its painting is in
// browse_paint.cpp, what it does to the queues in browse_edit.cpp.

#include "ui/browse.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "platform/core/cascade_paths.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"
#include "ui/edit_dialog.h"

namespace {

// The queue of `app` a window of `mode` shows.
LiravaQueue* queue_of(LiravaApp& app, tree_mode mode) {
    // TREE_EDIT alone picks the play queue; any other mode gets the library. The result may be
    // null, which the constructor checks before it locks.
    return mode == TREE_EDIT ? app.d_play_q : app.d_root_q;
}

constexpr int CHILD_PLANE = 2;

}  // namespace

LiravaBrowse::LiravaBrowse(CascadeDisplay& display, LiravaApp& app, LiravaEditChoice& choice,
                           _object* node, tree_mode mode)
    : CascadeWindow(display),
      d_app(app),
      d_edit_choice(choice),
      d_node(node),
      d_tree_mode(mode),
      d_check_mask(mode == TREE_EDIT ? NODE_PLAYING : NODE_QUEUED),
      d_queue(queue_of(app, mode)) {
    // Without a queue there is no mutex to guard the links, so the node is dropped as well and the
    // window counts as having no list.
    if (d_node && d_queue) {
        CascadeLock guard(d_queue->d_mutex);
        // Both counts are read under the lock that covers the links below, so a clear or removal
        // after this point shows up in sync_with_tree() as a difference.
        d_clears_seen = d_queue->d_clear_count.load();
        d_unfiles_seen = d_queue->d_unfile_count.load();
        // d_top has to be set before last_page() runs, because the walk back from the end stops at
        // d_top.
        d_top = d_page_head = d_current = d_node->child;
        d_last_page = last_page(d_top);
    } else {
        d_node = nullptr;
    }
    if (!d_top) {
        LIRAVA_LOG(ui_domain, 2, "Browser called with %s(%d) that has no children!\n",
                   d_node && d_node->title ? d_node->title : "(null)",
                   d_node ? static_cast<int>(d_node->flags) : 0);
    }
}

// Deleting d_window runs this same destructor in the child, so a chain of open lists comes down
// from the deepest one. No focus is handed back on this path.
LiravaBrowse::~LiravaBrowse() {
    // Normally gone already (deleted when this window got the focus back);
    // still open when the main window goes away under the whole chain.
    delete d_window;
    d_window = nullptr;
    delete d_edit;
    d_edit = nullptr;
    d_about.reset();
    d_info.reset();
    forget_list();
    d_title = CascadeString();
    d_parent = nullptr;
    for (CascadeBitmap* bitmap :
         {&d_check_on, &d_check_off, &d_highlight, &d_frame_image, &d_background_image, &d_up_arrow,
          &d_down_arrow, &d_right_arrow, &d_bottom_image, &d_top_image}) {
        bitmap->Destroy();
    }
}

void LiravaBrowse::Materialize(int plane) {
    LIRAVA_LOG(ui_domain, 3, "LiravaBrowse::Materialize()\n");
    CascadeWindow::Materialize(plane);
}

void LiravaBrowse::set_title(const char* parent_title, const char* title) {
    CascadeString text(title ? title : "");
    // "Rock" and "Live" give "Rock/Live"; a null parent gives "Live", and a null title counts as
    // empty. open_child() passes the texts of the two nodes, not d_title, so this window's full
    // title is not carried into the child's.
    d_title = parent_title ? CascadeString(parent_title) + "/" + text : text;
}

_object* LiravaBrowse::last_page(_object* first) {
    d_last = first;
    if (!first) return nullptr;
    while (d_last->next) d_last = d_last->next;
    return compute_last_page();
}

_object* LiravaBrowse::compute_last_page() const {
    // The count starts at 1 because d_last is itself a row. With d_rows 11 and 30 entries, ten
    // steps back lead from entry 30 to entry 20, and 20 to 30 fill the page. A list of 5 stops at
    // d_top after four steps.
    _object* entry = d_last;
    for (long row = 1; entry && entry != d_top && row < d_rows; ++row) {
        entry = previous_entry(entry);
    }
    return entry;
}

_object* LiravaBrowse::previous_entry(_object* node) const {
    if (!node || node == d_top) return nullptr;
    // In a node marked NODE_FIRST_CHILD, prev leads to the parent instead of a sibling, so it may
    // be returned only when the mark is absent.
    if (!node_has(node, NODE_FIRST_CHILD)) return node->prev;
    // While the library loads in bulk, a list's older children are still
    // marked first and linked back to the parent: the sibling before one of
    // them is found from the front.
    _object* parent = node->prev;
    // The parent's child pointer decides which marked node is really first; that one has no
    // predecessor.
    if (!parent || parent->child == node) return nullptr;
    _object* before = parent->child;
    while (before && before->next != node) before = before->next;
    return before;
}

_object* LiravaBrowse::compute_page_tail() const {
    _object* entry = d_page_head;
    // The count starts at 0, unlike in compute_last_page(), so up to 11 steps are taken and the
    // result is the twelfth row: from entry 1 of 30 it is entry 12. A shorter list ends at its
    // last entry, never at null.
    for (long row = 0; entry && row < d_rows && entry->next; ++row) entry = entry->next;
    return entry;
}

void LiravaBrowse::forget_list() {
    // The null d_node is the sign by which OnKeyDown() and OnSetFocus() know that the window has
    // to close. d_queue stays, so its mutex can still be taken.
    d_top = d_page_head = d_page_tail = d_current = d_node = d_last = d_last_page = nullptr;
}

void LiravaBrowse::sync_with_tree() {
    if (!d_node || !d_queue) return;
    // The clear has to be tested first: after one the nodes are freed, and even the flags of
    // d_node could not be read. Retired nodes still exist, so the tests further down may look at
    // their flags.
    if (d_queue->d_clear_count.load() != d_clears_seen) {
        LIRAVA_LOG(ui_domain, 4, "LiravaBrowse: the queue was cleared, its nodes are gone\n");
        forget_list();
        return;
    }
    if (d_queue->d_unfile_count.load() != d_unfiles_seen) {
        d_unfiles_seen = d_queue->d_unfile_count.load();
        if (node_has(d_node, NODE_RETIRED)) {
            LIRAVA_LOG(ui_domain, 4, "LiravaBrowse: the list's category left the library\n");
            forget_list();
            return;
        }
        // Songs left the list: a kept entry that went no longer leads along
        // it, so the window starts again from the top.
        for (_object* kept : {d_page_head, d_page_tail, d_current, d_last, d_last_page}) {
            // One retired entry is enough to drop all five pointers; the code below then sets the
            // page, the selection and the end of the list again from d_top.
            if (kept && node_has(kept, NODE_RETIRED)) {
                d_page_head = d_page_tail = d_current = d_last = d_last_page = nullptr;
                break;
            }
        }
    }
    // New entries may have been filed in front of the first one, or into an
    // empty list.
    d_top = d_node->child;
    // An empty list keeps d_node, so the window stays usable and shows entries that are filed
    // later.
    if (!d_top) {
        d_page_head = d_page_tail = d_current = d_last = nullptr;
        return;
    }
    if (!d_page_head) d_page_head = d_current = d_top;
    // After a reset the end is searched from the top; otherwise the walk covers only what was
    // added since the last call.
    if (!d_last) d_last = d_top;
    while (d_last->next) d_last = d_last->next;
}

void LiravaBrowse::load_image(CascadeBitmap& bitmap, const char* name) {
    if (name[0] == '/') {
        bitmap.CreateFromBitmapFile(CascadeSystemPath(name).c_str());
        return;
    }
    // The two parts are joined as they are, so the image directory has to end with its separator.
    bitmap.CreateFromBitmapFile((d_app.get_image_dir() + name).c_str());
}

void LiravaBrowse::OnMaterialize() {
    mem_check("Browse BM 0: ");
    load_image(d_background_image, "background.png");
    load_image(d_check_on, "/usr/local/cascade/graphics/common/cascade/cbox-checked-normal.png");
    load_image(d_check_off, "/usr/local/cascade/graphics/common/cascade/cbox-unchecked-normal.png");
    load_image(d_up_arrow, "/usr/local/cascade/graphics/common/page-up-arrow.png");
    load_image(d_down_arrow, "/usr/local/cascade/graphics/common/page-down-arrow.png");
    load_image(d_right_arrow, "/usr/local/cascade/graphics/common/right-arrow.png");
    load_image(d_highlight, "track-highlight.png");
    load_image(d_frame_image, "bg_frame.png");
    load_image(d_bottom_image, "bottom.png");
    load_image(d_top_image, "top.png");
    // Taking the focus calls OnSetFocus, which must not close the window
    // while its creator is still setting it up.
    d_materializing = true;
    SetFocus(true);
    d_materializing = false;
    mem_check("Browse BM 1: ");
}

void LiravaBrowse::OnVanish() {
    if (d_parent) {
        LIRAVA_LOG(ui_domain, 5, "LiravaBrowse::OnVanish() setting focus to parent\n");
        // The parent deletes this window now: nothing of it may be touched
        // after this call.
        d_parent->SetFocus(true);
        return;
    }
    // Reached only without a parent, where no other window's OnSetFocus() is there to clean up.
    // The open child goes here; this window itself is left to its owner.
    delete d_window;
    d_window = nullptr;
}

void LiravaBrowse::OnSetFocus() {
    bool close = false;
    if (d_queue) {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
    }
    // The list has been synchronised by now, but closing and deleting children must wait until the
    // creator has finished.
    if (d_materializing) return;
    if (!d_node) {
        LIRAVA_LOG(ui_domain, 4, "  - Parent is now NULL, back out, back out!\n");
        close = true;
    }
    if (d_edit) {
        LIRAVA_LOG(ui_domain, 4, "LiravaBrowse::OnSetFocus() Getting focus after edit.\n");
        // The edit runs after the lock block above has ended, since editing a queue is done
        // without holding the lock here. The result is only noted in close, because the children
        // still have to be deleted.
        if (carry_out_edit(d_edit_choice.action)) close = true;
        delete d_edit;
        d_edit = nullptr;
    }
    d_about.reset();
    d_info.reset();
    if (d_window) {
        LIRAVA_LOG(ui_domain, 4, "BrowseFocus: Deleting child window\n");
        delete d_window;
        d_window = nullptr;
    }
    // The choice is shared by the whole chain. A parent that regains the focus while it still
    // reads EDIT_CLEAR_ALL closes too, even though its own d_edit is null, and so the chain
    // unwinds window by window.
    if (d_edit_choice.action == EDIT_CLEAR_ALL) {
        LIRAVA_LOG(ui_domain, 4, "BrowseFocus: CLEARING!\n");
        forget_list();
        close = true;
    }
    Redraw();
    // Closing hands the focus to the parent, which deletes this window:
    // it is the last thing done here.
    if (close) Vanish();
}

bool LiravaBrowse::OnNavKey(unsigned long key, CascadeWindow*& next) {
    GetDisplay()->NotifyActivity();
    switch (key) {
        case KEY_SOUTH: move_down(); break;
        case KEY_NORTH: move_up(); break;
        // Vanish() can end in the parent deleting this window, so nothing but the return may
        // follow it.
        case KEY_WEST: Vanish(); break;
        case KEY_EAST: open_child(); break;
        default:
            LIRAVA_LOG(ui_domain, 5, "Got unhandled NavKey %d\n", static_cast<int>(key));
            break;
    }
    return true;
}

bool LiravaBrowse::OnKeyDown(unsigned long key) {
    LIRAVA_LOG(ui_domain, 9, "LiravaBrowse::OnKeyDown() = %ld\n", static_cast<long>(key));
    if (key == KEY_EXIT) {
        Vanish();
        return true;
    }
    // A clear is noticed here, before the key acts on any node. The block ends the lock early
    // because the key methods take it themselves.
    if (d_queue) {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
    }
    if (!d_node) {
        // The list is gone (the queue was cleared): any key closes the window.
        Vanish();
        return true;
    }
    switch (key) {
        case KEY_SELECT:
            if (d_tree_mode == TREE_EDIT) {
                LIRAVA_LOG(ui_domain, LOG_ALWAYS, "Select in edit mode, display dialog...\n");
                open_edit_dialog();
            } else {
                toggle_queued();
            }
            break;
        case KEY_PLAY:
            if (d_tree_mode == TREE_BROWSE) play_now();
            break;
        case KEY_STOP: d_app.d_playback.stop(); break;
        case KEY_NEXT: d_app.d_playback.next(); break;
        case KEY_PREVIOUS: d_app.d_playback.previous(); break;
        case KEY_ZOOM_IN: page_up(); break;
        case KEY_ZOOM_OUT: page_down(); break;
        case KEY_MENU:
            if (d_tree_mode == TREE_EDIT) {
                LIRAVA_LOG(ui_domain, LOG_ALWAYS, "Menu in edit mode, display dialog...\n");
                // The list can be empty while d_node is still set. The menu key then closes the
                // window, while the select key does nothing, as open_edit_dialog() returns at
                // once.
                if (!d_current) {
                    Vanish();
                    return true;
                }
                open_edit_dialog();
            } else {
                open_song_info(true);
            }
            break;
        case KEY_INFO: open_song_info(false); break;
        default: break;
    }
    return true;
}

void LiravaBrowse::move_down() {
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        if (!d_current) return;
        // Keys may come faster than paints: the last row is worked out here.
        d_page_tail = compute_page_tail();
        // With 30 entries and the page at 1, the selection moves freely down to row 12. The next
        // press selects 13 and scrolls the head to 2. From entry 30 it wraps to entry 1.
        if (d_current != d_page_tail) {
            d_current = d_current->next;
        } else if (d_current->next) {
            d_current = d_page_tail = d_current->next;
            d_page_head = d_page_head->next;
        } else {
            d_current = d_page_head = d_top;
            d_page_tail = nullptr;
        }
    }
    Redraw();
}

void LiravaBrowse::move_up() {
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        if (!d_current) return;
        if (d_current != d_page_head) {
            d_current = previous_entry(d_current);
        } else if (d_page_head != d_top) {
            d_page_head = d_current = previous_entry(d_page_head);
            d_page_tail = nullptr;
        } else {
            // Up on the first entry wraps to the end: with 30 entries the head becomes 20 and the
            // selection 30. When the list fits in d_rows, the last page starts at d_top and
            // nothing moves, although move_down() does wrap there.
            d_last_page = compute_last_page();
            if (d_page_head != d_last_page) {
                d_page_head = d_last_page;
                d_current = d_page_tail = d_last;
            }
        }
    }
    Redraw();
}

void LiravaBrowse::page_up() {
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        if (!d_page_head) return;
        if (d_page_head == d_top) {
            d_last_page = compute_last_page();
            d_page_head = d_last_page;
        } else {
            // Stops early at d_top, so a head at entry 8 goes back seven steps to entry 1, not
            // eleven.
            for (long step = 0; step < d_rows && d_page_head != d_top; ++step) {
                d_page_head = previous_entry(d_page_head);
            }
        }
        d_current = d_page_head;
        d_page_tail = nullptr;
    }
    Redraw();
}

void LiravaBrowse::page_down() {
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        if (!d_page_head) return;
        _object* entry = d_page_head;
        // With 30 entries the head goes 1, 12, 23 and then, as entry 34 does not exist, back to 1.
        // page_up() from the top goes to 20 instead, so the two keys do not retrace each other's
        // pages.
        for (long step = 0; step < d_rows && entry; ++step) entry = entry->next;
        d_page_head = entry ? entry : d_top;
        d_current = d_page_head;
        d_page_tail = nullptr;
    }
    Redraw();
}

void LiravaBrowse::open_child() {
    if (d_window) return;
    _object* entry;
    std::string node_title;
    std::string entry_title;
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        entry = d_current;
        if (!entry || !entry->child) return;
        // The titles are copied under the lock, so the window can be built after it is released.
        node_title = node_title_text(d_node);
        entry_title = node_title_text(entry);
    }
    // The entry stays: only this thread frees nodes, and not before the child
    // window has been made.
    d_window = new LiravaBrowse(*GetDisplay(), d_app, d_edit_choice, entry, d_tree_mode);
    // The parent has to be known before the child can close: its OnVanish() gives the focus back
    // here, and that is what gets the child deleted.
    d_window->set_parent(this);
    d_window->SetRectAbsolute(CascadeScreen().GetRect());
    d_window->set_title(node_title.c_str(), entry_title.c_str());
    d_window->Materialize(CHILD_PLANE);
    d_window->Redraw();
}

void LiravaBrowse::open_edit_dialog() {
    if (d_edit || !d_current) return;
    // Clears the previous choice, so a dialog closed without a new one does not make OnSetFocus()
    // repeat the last edit.
    d_edit_choice.action = EDIT_NONE;
    d_edit = new LiravaEditDialog(*GetDisplay(), d_app, d_edit_choice);
    d_edit->set_parent(this);
    d_edit->set_node(d_current);
    d_edit->SetRectAbsolute(CascadeScreen().GetRect());
    d_edit->Materialize(CHILD_PLANE);
    d_edit->Redraw();
}

void LiravaBrowse::open_song_info(bool redraw) {
    _obj_info* song;
    {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        // An entry without a record counts as no song, just like an empty selection.
        song = d_current ? d_current->info : nullptr;
    }
    if (!song) {
        // KEY_MENU asks only for a song; KEY_INFO shows the about window.
        if (!redraw) open_about();
        return;
    }
    if (d_info) return;
    // Records outlive the nodes: they are freed only at the end of the run.
    d_info = std::make_unique<LiravaSongInfo>(*GetDisplay(), d_app, song);
    d_info->d_parent = this;
    d_info->SetRectAbsolute(CascadeScreen().GetRect());
    d_info->Materialize(CHILD_PLANE);
    if (redraw) d_info->Redraw();
}

void LiravaBrowse::open_about() {
    LIRAVA_LOG(ui_domain, 4, "Display an about box\n");
    // One about window at a time; OnSetFocus() resets the pointer when the focus returns, and only
    // then can another be opened.
    if (d_about) return;
    d_about = std::make_unique<LiravaAbout>(*GetDisplay(), d_app);
    d_about->d_parent = this;
    d_about->SetRectAbsolute(CascadeScreen().GetRect());
    d_about->Materialize(CHILD_PLANE);
    d_about->Redraw();
}
