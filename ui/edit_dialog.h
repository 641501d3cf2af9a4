#pragma once
// The action menu of the play-queue editor: "Delete", "Move up", "Move
// down", "Song Info", "Clear All", "Cancel" in a column. It changes nothing
// itself: it records the choice in the edit chain's LiravaEditChoice and
// closes ("Song Info" opens the song information window over it instead);
// the edit window that opened it carries the choice out when it gets
// the focus back, and deletes it. Every handler runs on the framework thread.

#include <memory>

#include "library/queue.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_window.h"
#include "ui/edit_choice.h"
#include "ui/song_info.h"

class LiravaApp;

class LiravaEditDialog : public CascadeWindow {
  public:
    // A dialog of `display` that records into `choice` and opens the song
    // information over `app`'s queues; all three outlive it. Highlight on
    // "Delete"; sets `choice` to EDIT_NONE, so a dialog closed without a
    // choice leaves nothing to do.
    LiravaEditDialog(CascadeDisplay& display, LiravaApp& app, LiravaEditChoice& choice);
    ~LiravaEditDialog() override;

    // The window that gets the focus back when the dialog closes.
    void set_parent(CascadeWindow* parent) { d_parent = parent; }
    // The play-queue entry the dialog acts on.
    void set_node(_object* node) { d_node = node; }
    // The index (0 to 5) of the highlighted action.
    long selection() const { return d_selection; }
    // Draws one action button on `bitmap`: the image at x, y with the label
    // centred on it.
    void draw_button(CascadeBitmap& bitmap, unsigned long x, unsigned long y,
                     const CascadeBitmap& image, const CascadeString& label);

    static constexpr int NUM_ACTIONS = 6;

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the images and takes the focus.
    void OnMaterialize() override;
    // Hands the focus back to the edit window, which then deletes the dialog.
    void OnVanish() override;
    // The song information window has closed: it is deleted.
    void OnSetFocus() override;
    // Select records the highlighted action and closes (Cancel only closes);
    // the menu and exit keys close. Every key is taken.
    bool OnKeyDown(unsigned long key) override;
    // Up and down move the highlight, without wrapping.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;

  private:
    LiravaApp& d_app;
    LiravaEditChoice& d_choice;
    CascadeBitmap d_dialog_image;
    CascadeBitmap d_button_normal;
    CascadeBitmap d_button_highlight;
    std::unique_ptr<LiravaSongInfo> d_info;
    CascadeWindow* d_parent = nullptr;
    CascadeString d_labels[NUM_ACTIONS];
    long d_selection = 0;
    _object* d_node = nullptr;
};
