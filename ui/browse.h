#pragma once
// The browse window: the children of one node of a song tree, a page of rows
// with a check box each. In TREE_BROWSE (over the library) the select key puts
// an entry into the play queue or takes it out again and the play key plays
// it at once; in TREE_EDIT (over the play queue) the select and menu keys open
// the edit dialog, whose choice this window carries out when it regains the
// focus. The right key opens the selected entry in a further browse window;
// the left key closes this one and hands the focus to the window that opened
// it, which deletes it.
//
// Every handler runs on the framework thread. The nodes belong to the queue
// the window shows (the library, or the play queue in TREE_EDIT): the window
// reads their links only under that queue's d_mutex, since the scanner files
// new nodes into the library meanwhile. Nodes of the library are freed only
// when the whole tree is cleared, play-queue nodes only by this thread; a
// clear is noticed through the queue's d_clear_count, and the window then
// forgets every node it kept, shows nothing and closes at the next key. Songs
// leaving the library (the folder watcher) retire their nodes, noticed
// through d_unfile_count: a window whose category went behaves as after a
// clear, one that kept a retired entry starts again from its list's top.
// Nothing in a key or a paint walks the whole list: both cost at most a page
// of rows (the end of the list is remembered and only followed forward).

#include <memory>

#include "library/queue.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"
#include "ui/about.h"
#include "ui/edit_choice.h"
#include "ui/song_info.h"

class LiravaEditDialog;
class LiravaApp;

enum tree_mode { TREE_BROWSE = 1, TREE_EDIT = 2 };

class LiravaBrowse : public CascadeWindow {
  public:
    // A window of `display` listing the children of `node` (null: an empty
    // window) of `app`'s library (TREE_BROWSE) or play queue (TREE_EDIT), the
    // first one selected; the edit dialogs it opens record into `choice`,
    // which the windows of one edit chain share. All three outlive the
    // window. Takes the queue's d_mutex.
    LiravaBrowse(CascadeDisplay& display, LiravaApp& app, LiravaEditChoice& choice, _object* node,
                 tree_mode mode);
    // Deletes the child windows still open (browse, edit dialog, about, song
    // information), then lets the nodes go.
    ~LiravaBrowse() override;

    // Shows the window on `plane`; it loads its images and takes the focus.
    virtual void Materialize(int plane);
    // The title becomes "parent_title/title", or `title` alone when
    // `parent_title` is null.
    void set_title(const char* parent_title, const char* title);
    // The window that gets the focus back when this one vanishes.
    void set_parent(CascadeWindow* parent) { d_parent = parent; }
    // The first of the last d_rows entries of the list that starts at
    // `first` (`first` itself for a short list), after setting d_last to the
    // last entry; null for an empty list. Walks the whole list: called once
    // when the window is made. Needs the queue's d_mutex.
    _object* last_page(_object* first);

    // --- what the window shows (tests) ---
    _object* current() const { return d_current; }
    _object* page_head() const { return d_page_head; }
    _object* top() const { return d_top; }
    _object* node() const { return d_node; }
    const CascadeString& title() const { return d_title; }
    LiravaBrowse* child_window() const { return d_window; }
    LiravaEditDialog* edit_dialog() const { return d_edit; }

    // Rows of a page; the paging keys move by this many entries, and a paint
    // draws one more row, so consecutive pages share one.
    static constexpr long ROWS = 11;

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the images and takes the focus.
    void OnMaterialize() override;
    // Hands the focus to the parent window.
    void OnVanish() override;
    // A child window has closed: carries out the edit dialog's choice, deletes
    // the children, and closes after a clear.
    void OnSetFocus() override;
    bool OnKeyDown(unsigned long key) override;
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;

  private:
    // What a paint draws of one row, gathered under the queue's lock.
    struct Row {
        CascadeString title;
        bool checked = false;
        bool current = false;
        bool has_child = false;
        bool playing = false;  // the song playing, from this queue or another
    };

    // The queue whose nodes this window shows.
    LiravaQueue* queue() const { return d_queue; }
    // Brings the kept pointers up to date with the tree: forgets every node
    // when the queue has been cleared, takes the list's first entry again,
    // and follows the end of the list forward. Needs the queue's d_mutex.
    void sync_with_tree();
    // Drops every node pointer (the list is gone).
    void forget_list();
    // The sibling before `node`, or null for the first entry. Needs the
    // queue's d_mutex.
    _object* previous_entry(_object* node) const;
    // The last row a paint draws from d_page_head. Needs the queue's d_mutex.
    _object* compute_page_tail() const;
    // The first entry of the last page, from d_last. Needs the queue's d_mutex.
    _object* compute_last_page() const;

    // Keys; each takes the queue's lock for the list and none while it
    // edits a queue.
    void move_down();
    void move_up();
    void page_up();
    void page_down();
    void open_child();
    void toggle_queued();
    void play_now();
    void open_edit_dialog();
    // The information window on the current song (`redraw`: asked to paint
    // at once), or the about window when no song is selected.
    void open_song_info(bool redraw);
    void open_about();
    // Carries out the edit dialog's choice on d_current; true when the list became
    // empty and the window is to close.
    bool carry_out_edit(long action);
    bool delete_current();
    void move_current(unsigned long down);
    void clear_all();

    // Loads one image; a name without a directory is in the image directory,
    // an absolute one under the framework's root.
    void load_image(CascadeBitmap& bitmap, const char* name);

    LiravaApp& d_app;
    LiravaEditChoice& d_edit_choice;
    long d_rows = ROWS;
    _object* d_top = nullptr;
    _object* d_page_head = nullptr;
    _object* d_page_tail = nullptr;
    _object* d_current = nullptr;
    _object* d_node = nullptr;
    _object* d_last = nullptr;
    _object* d_last_page = nullptr;
    LiravaBrowse* d_window = nullptr;
    CascadeString d_title;
    tree_mode d_tree_mode;
    CascadeBitmap d_check_on;
    CascadeBitmap d_check_off;
    CascadeBitmap d_highlight;
    CascadeBitmap d_frame_image;
    CascadeBitmap d_background_image;
    CascadeBitmap d_up_arrow;
    CascadeBitmap d_down_arrow;
    CascadeBitmap d_right_arrow;
    CascadeBitmap d_bottom_image;
    CascadeBitmap d_top_image;
    LiravaEditDialog* d_edit = nullptr;
    std::unique_ptr<LiravaAbout> d_about;
    std::unique_ptr<LiravaSongInfo> d_info;
    unsigned long d_check_mask;
    CascadeWindow* d_parent = nullptr;
    LiravaQueue* d_queue = nullptr;
    // OnMaterialize is taking the focus.
    bool d_materializing = false;
    // The queue's d_clear_count when the window took its nodes.
    unsigned long d_clears_seen = 0;
    // The queue's d_unfile_count when the window last looked at its nodes.
    unsigned long d_unfiles_seen = 0;
};
