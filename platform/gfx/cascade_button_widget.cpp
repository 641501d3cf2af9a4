/*
 * Paints a two-state button and handles its keys. The state and CurrentScheme() together pick the
 * picture, and the scheme also picks the font of the text drawn over it. Setters store a value and
 * ask for a redraw; nothing is drawn until OnPaint. SetState and the select key both end in
 * ToggleState, the one place where the state changes and the callbacks run.
 */
#include "platform/gfx/cascade_button_widget.h"

#include <cstdlib>
#include <limits>

#include "platform/gfx/cascade_keys.h"

void CascadeButtonWidget::SetBitmapUp(const CascadeBitmap& bitmap, int scheme) {
    if (scheme == 0 || scheme == 1) d_up[scheme] = &bitmap;
    Redraw();
}

void CascadeButtonWidget::SetBitmapDown(const CascadeBitmap& bitmap, int scheme) {
    if (scheme == 0 || scheme == 1) d_down[scheme] = &bitmap;
    Redraw();
}

void CascadeButtonWidget::SetTextAlignment(int vertical, int horizontal) {
    // The range check relies on the constants' values: VALIGN_CENTER is 2, the highest, with
    // VALIGN_BOTTOM at 1 between.
    if (vertical >= VALIGN_TOP && vertical <= VALIGN_CENTER) d_vertical = vertical;
    if (horizontal >= ALIGN_LEFT && horizontal <= ALIGN_RIGHT) d_horizontal = horizontal;
    Redraw();
}

void CascadeButtonWidget::SetText(const CascadeString& text) {
    d_text = text;
    Redraw();
}

void CascadeButtonWidget::SetFontSchemes(int normal, int focused) {
    // The two schemes are checked apart, so a bad one does not stop the other from being taken.
    if (normal >= 0 && normal < NUM_SCHEMES) d_font_schemes[0] = normal;
    if (focused >= 0 && focused < NUM_SCHEMES) d_font_schemes[1] = focused;
    Redraw();
}

void CascadeButtonWidget::SetState(State state) {
    // `state` has to be 0 or 1: the flip itself does not look at it.
    if (state != d_state) ToggleState();
}

void CascadeButtonWidget::ToggleState() {
    d_state = d_state ? 0 : 1;
    // The callbacks get this local value, so one that toggles the button again does not change
    // what the rest of this round is told. The redraw after the loop still uses the button, so a
    // callback must not delete it.
    State now = d_state;
    // A callback may register another; walk a copy.
    std::vector<Callback> callbacks = d_callbacks;
    for (const Callback& callback : callbacks) callback.function(this, now, callback.user_data);
    Redraw();
}

void CascadeButtonWidget::RegisterStateChangeCallback(StateChangeCallback callback,
                                                      void* user_data) {
    if (callback) d_callbacks.push_back({callback, user_data});
}

const CascadeBitmap* CascadeButtonWidget::CurrentBitmap() const {
    // Used unchecked as an index into arrays of two, so it must be 0 or 1.
    int scheme = CurrentScheme();
    return d_state ? d_down[scheme] : d_up[scheme];
}

void CascadeButtonWidget::OnPaint(CascadeBitmap& bitmap) {
    if (const CascadeBitmap* face = CurrentBitmap()) bitmap.Blit({0, 0}, *face, face->GetRect());
    if (d_text.IsEmpty()) return;
    // Left and top have no flag and add nothing. The default, centred both ways, gives 0x100 | 0x1
    // | 0x4 = 0x105.
    unsigned long format = CascadeBitmap::TEXT_SINGLE_LINE;
    if (d_horizontal == ALIGN_CENTER) format |= CascadeBitmap::TEXT_CENTER;
    if (d_horizontal == ALIGN_RIGHT) format |= CascadeBitmap::TEXT_RIGHT;
    if (d_vertical == VALIGN_CENTER) format |= CascadeBitmap::TEXT_VCENTER;
    if (d_vertical == VALIGN_BOTTOM) format |= CascadeBitmap::TEXT_BOTTOM;
    bitmap.DrawText(GetFont(d_font_schemes[CurrentScheme()]), bitmap.GetRect(), d_text, TEXT_COLOUR,
                    format);
}

bool CascadeButtonWidget::OnKeyDown(unsigned long key) {
    if (key != KEY_SELECT) return false;
    ToggleState();
    return true;
}

// Compares centres in absolute coordinates. `next` is written only when a button is found, so on
// false the caller's value stands.
bool CascadeButtonWidget::OnNavKey(unsigned long key, CascadeWindow*& next) {
    CascadeWindow* parent = GetParent();
    if (!parent) return false;
    CascadeRect mine = GetRectAbsolute();
    long my_x = mine.x + mine.width / 2L;
    long my_y = mine.y + mine.height / 2L;
    long best_score = std::numeric_limits<long>::max();
    CascadeWindow* best = nullptr;
    for (CascadeWindow* sibling : parent->GetChildren()) {
        if (sibling == this || !dynamic_cast<CascadeButtonWidget*>(sibling)) continue;
        CascadeRect theirs = sibling->GetRectAbsolute();
        long dx = theirs.x + theirs.width / 2L - my_x;
        long dy = theirs.y + theirs.height / 2L - my_y;
        // Distance along the key's direction, plus twice the distance across
        // it, so a button in line wins over a nearer one off to the side.
        long along = 0;
        long across = 0;
        switch (key) {
            case KEY_EAST: along = dx, across = dy; break;
            case KEY_WEST: along = -dx, across = dy; break;
            case KEY_SOUTH: along = dy, across = dx; break;
            case KEY_NORTH: along = -dy, across = dx; break;
            default: return false;
        }
        // Buttons level with this one or behind it are no candidates for this key.
        if (along <= 0) continue;
        // A button 100 along and 0 across scores 100; one 60 along and 30 across scores 60 + 2 *
        // 30 = 120, so the first wins though the second is nearer.
        long score = along + 2 * std::labs(across);
        // On equal scores the sibling that comes first in the parent's list stays chosen.
        if (score < best_score) {
            best_score = score;
            best = sibling;
        }
    }
    if (!best) return false;
    next = best;
    return true;
}
