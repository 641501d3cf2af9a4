#pragma once
// The television screen as the windows see it, and the input side's one call.

#include "platform/image/cascade_geometry.h"

class CascadeScreen {
  public:
    // The whole screen: x 0, y 0, width 1280, height 720.
    CascadeRect GetRect() const;
};

class CascadeInput {
  public:
    // The user is at the screen: the desktop window is brought up when there
    // is a display, and the screen is repainted. Framework thread; nothing
    // without an application.
    static void NotifyScreenActivity();
};
