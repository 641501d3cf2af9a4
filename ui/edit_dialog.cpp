// The edit dialog: its six actions, its keys and its painting.

#include "ui/edit_dialog.h"

#include <cstdio>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/core/cascade_paths.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_keys.h"
#include "platform/gfx/cascade_screen.h"

namespace {

// The values are both the row numbers on screen and the indexes into LABELS, so a new action must
// take the same place in both lists, and NUM_ACTIONS must grow with them. DELETE is 0, where the
// highlight starts.
enum Action { DELETE, MOVE_UP, MOVE_DOWN, SONG_INFO, CLEAR_ALL, CANCEL };

constexpr const char* LABELS[LiravaEditDialog::NUM_ACTIONS] = {
    "Delete", "Move up", "Move down", "Song Info", "Clear All", "Cancel"};
constexpr CascadeColor WHITE{255, 255, 255, 255};
constexpr CascadeColor LABEL_COLOUR{25, 0, 25, 255};
constexpr CascadePoint DIALOG_AT{600, 100};
constexpr CascadePoint HEADING_AT{626, 110};
constexpr unsigned long BUTTON_X = 618;
constexpr unsigned long BUTTON_Y = 170;
constexpr unsigned long BUTTON_STEP = 50;
constexpr int CHILD_PLANE = 2;

void progress(const char* line) {
    LIRAVA_LOG(ui_domain, LOG_ALWAYS, "LiravaEditDialog: %s\n", line);
}

}  // namespace

LiravaEditDialog::LiravaEditDialog(CascadeDisplay& display, LiravaApp& app,
                                   LiravaEditChoice& choice)
    : CascadeWindow(display), d_app(app), d_choice(choice) {
    progress("created");
    for (int i = 0; i < NUM_ACTIONS; ++i) d_labels[i] = CascadeString(LABELS[i]);
    d_choice.action = EDIT_NONE;
}

LiravaEditDialog::~LiravaEditDialog() {
    progress("deleted");
    // The song information window holds this dialog as its parent, so it goes first, while the
    // dialog is still whole.
    d_info.reset();
    d_dialog_image.Destroy();
    d_button_normal.Destroy();
    d_button_highlight.Destroy();
}

void LiravaEditDialog::OnMaterialize() {
    progress("materialising");
    d_dialog_image.CreateFromBitmapFile((d_app.get_image_dir() + "edit_dialog.png").c_str());
    d_button_normal.CreateFromBitmapFile(
        CascadeSystemPath("/usr/local/cascade/graphics/common/textbutton-small-normal.png")
            .c_str());
    d_button_highlight.CreateFromBitmapFile(
        CascadeSystemPath("/usr/local/cascade/graphics/common/textbutton-small-highlight.png")
            .c_str());
    SetFocus(true);
    Redraw();
}

void LiravaEditDialog::OnPaint(CascadeBitmap& bitmap) {
    bitmap.Blit(DIALOG_AT, d_dialog_image, d_dialog_image.GetRect());
    bitmap.TextOut(HEADING_AT, CascadeString("Action"), CascadeFont("system", 0, 36), WHITE, 0);
    for (int i = 0; i < NUM_ACTIONS; ++i) {
        draw_button(bitmap, BUTTON_X, BUTTON_Y + BUTTON_STEP * i,
                    i == d_selection ? d_button_highlight : d_button_normal, d_labels[i]);
    }
}

// Centres by halving button and label separately, and each halving rounds down. For a button 120
// wide at x 618 and a label 51 wide, left is 618 + 60 - 25 = 653, where halving the difference of
// 69 would give 652. The label is measured in the font it is drawn in, or the centring would be
// off.
void LiravaEditDialog::draw_button(CascadeBitmap& bitmap, unsigned long x, unsigned long y,
                                   const CascadeBitmap& image, const CascadeString& label) {
    CascadeFont font("system", 0, 21);
    CascadeRect rect = image.GetRect();
    CascadeDims text = CascadeBitmap::MeasureText(font, label);
    bitmap.Blit({static_cast<int>(x), static_cast<int>(y)}, image, rect);
    // Unsigned halvings, as the button images are laid out for them.
    unsigned long left =
        x + static_cast<unsigned long>(rect.width) / 2 - static_cast<unsigned long>(text.width) / 2;
    unsigned long top = y + static_cast<unsigned long>(rect.height) / 2 -
                        static_cast<unsigned long>(text.height) / 2;
    // A label wider than its button is fitted to the button instead.
    const CascadeRect box =
        text.width <= rect.width
            ? CascadeRect{static_cast<int>(left), static_cast<int>(top), text.width, text.height}
            : CascadeRect{static_cast<int>(x), static_cast<int>(top), rect.width, text.height};
    bitmap.DrawText(font, box, label, LABEL_COLOUR, 0);
}

// The bounds tests keep d_selection between 0 and 5, the rows that OnPaint and OnKeyDown know. At
// either end the key is taken but nothing changes, so there is no repaint.
bool LiravaEditDialog::OnNavKey(unsigned long key, CascadeWindow*& next) {
    LIRAVA_LOG(ui_domain, 8, "LiravaEditDialog: nav key 0x%lx\n", key);
    if (key == KEY_NORTH && d_selection > 0) {
        --d_selection;
        Redraw();
    } else if (key == KEY_SOUTH && d_selection < NUM_ACTIONS - 1) {
        ++d_selection;
        Redraw();
    }
    return true;
}

bool LiravaEditDialog::OnKeyDown(unsigned long key) {
    progress("key");
    // Closing this way leaves the EDIT_NONE set by the constructor, so the edit window finds
    // nothing to carry out.
    if (key == KEY_MENU || key == KEY_EXIT) {
        Vanish();
        return true;
    }
    if (key != KEY_SELECT) return true;
    switch (d_selection) {
        case DELETE:
            LIRAVA_LOG(ui_domain, 8, "Deleting item from queue\n");
            d_choice.action = EDIT_DELETE;
            break;
        case MOVE_UP:
            LIRAVA_LOG(ui_domain, 8, "Move item up in queue\n");
            d_choice.action = EDIT_MOVE_UP;
            break;
        case MOVE_DOWN:
            LIRAVA_LOG(ui_domain, 8, "Move item down in queue\n");
            d_choice.action = EDIT_MOVE_DOWN;
            break;
        case SONG_INFO:
            LIRAVA_LOG(ui_domain, 8, "Display Song Info\n");
            // A category copied as a whole has no record: nothing happens.
            if (d_node && d_node->info && !d_info) {
                // The dialog stays open beneath, without Vanish, so the edit window does not act
                // yet. OnSetFocus frees the new window when the focus comes back here; until then
                // the test of d_info keeps a second one from replacing it.
                d_info = std::make_unique<LiravaSongInfo>(*GetDisplay(), d_app, d_node->info);
                d_info->d_parent = this;
                d_info->SetRectAbsolute(CascadeScreen().GetRect());
                d_info->Materialize(CHILD_PLANE);
                d_info->Redraw();
            }
            return true;
        case CLEAR_ALL:
            LIRAVA_LOG(ui_domain, 8, "Clearing play queue...\n");
            d_choice.action = EDIT_CLEAR_ALL;
            break;
        // Cancel ends here with the choice still EDIT_NONE, and closes like the others.
        default: LIRAVA_LOG(ui_domain, 8, "Abort\n"); break;
    }
    // The edit window deletes the dialog when it gets the focus back: this
    // is the last thing done here.
    Vanish();
    return true;
}

void LiravaEditDialog::OnSetFocus() {
    progress("focus");
    // When the dialog gets the focus with no song information open, d_info is null and the reset
    // does nothing.
    d_info.reset();
    Redraw();
}

void LiravaEditDialog::OnVanish() {
    progress("vanishing");
    // The choice was recorded before Vanish, so the edit window can act on it once it has the
    // focus. It deletes this dialog in doing so, hence no member is touched after the call.
    if (d_parent) d_parent->SetFocus(true);
}
