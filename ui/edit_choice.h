#pragma once
// What the edit dialog chose, for the edit window that opened it to carry out
// when it regains the focus. One choice is shared by the whole chain of edit
// windows the main window opened, so that a Clear All closes each of them in
// turn. Framework thread only.

constexpr long EDIT_MOVE_UP = 1;
constexpr long EDIT_MOVE_DOWN = 2;
constexpr long EDIT_DELETE = 3;
constexpr long EDIT_CLEAR_ALL = 5;
constexpr long EDIT_NONE = 8;

struct LiravaEditChoice {
    // One of EDIT_*. EDIT_CLEAR_ALL stays until the main window deletes the
    // edit window, which then sets EDIT_NONE.
    long action = EDIT_NONE;
};
