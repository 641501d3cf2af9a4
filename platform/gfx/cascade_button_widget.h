#pragma once
// A button: a picture for each state (up, down) and scheme (0 without the
// focus, 1 with it), and a text drawn over it in the scheme's font. The
// select key toggles the state of the focused button and tells the
// registered callbacks; the arrow keys move the focus to the nearest button
// of the same parent in that direction.

#include <vector>

#include "platform/core/cascade_string.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_widget.h"

class CascadeButtonWidget : public CascadeWidget {
  public:
    // 0 up, 1 down.
    using State = int;
    using StateChangeCallback = void (*)(const CascadeButtonWidget* button, const State& state,
                                         void* user_data);

    // Alignments of the text (SetTextAlignment).
    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_CENTER = 1;
    static constexpr int ALIGN_RIGHT = 2;
    static constexpr int VALIGN_TOP = 0;
    static constexpr int VALIGN_BOTTOM = 1;
    static constexpr int VALIGN_CENTER = 2;
    // The colour of the text.
    static constexpr CascadeColor TEXT_COLOUR{255, 255, 255, 255};

    // The picture of the up (down) state in `scheme` (0 or 1; others are
    // ignored). Not owned: it must live as long as the button. An empty
    // picture draws nothing.
    void SetBitmapUp(const CascadeBitmap& bitmap, int scheme);
    void SetBitmapDown(const CascadeBitmap& bitmap, int scheme);
    // Where the text sits: VALIGN_* and ALIGN_*; other values keep the
    // earlier choice.
    void SetTextAlignment(int vertical, int horizontal);
    void SetText(const CascadeString& text);
    // The schemes whose fonts the text is drawn in without the focus and
    // with it (0 and 1 unless changed; values outside 0..NUM_SCHEMES-1 keep
    // the earlier choice), so a kind of button can use the application's
    // own schemes 2 and 3.
    void SetFontSchemes(int normal, int focused);
    const CascadeString& GetText() const { return d_text; }

    State GetState() const { return d_state; }
    // Toggles once when `state` differs from the current state.
    void SetState(State state);
    // Flips the state, tells every callback and repaints.
    void ToggleState();
    // Adds `callback`, called with `user_data` after every change of state.
    void RegisterStateChangeCallback(StateChangeCallback callback, void* user_data);

    // The picture drawn now (state and scheme); null when none was set.
    const CascadeBitmap* CurrentBitmap() const;

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    void OnSetFocus() override { Redraw(); }
    void OnKillFocus() override { Redraw(); }
    // KEY_SELECT toggles the state; other keys are not taken.
    bool OnKeyDown(unsigned long key) override;
    // Sets `next` to the nearest button of the same parent in the key's
    // direction; false when there is none.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;

  private:
    struct Callback {
        StateChangeCallback function;
        void* user_data;
    };

    const CascadeBitmap* d_up[2] = {};
    const CascadeBitmap* d_down[2] = {};
    CascadeString d_text;
    int d_vertical = VALIGN_CENTER;
    int d_horizontal = ALIGN_CENTER;
    State d_state = 0;
    int d_font_schemes[2] = {0, 1};
    std::vector<Callback> d_callbacks;
};
