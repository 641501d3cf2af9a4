/*
 * Answers for the screen's fixed layout size and passes user activity to the installed display, if
 * any.
 */
#include "platform/gfx/cascade_screen.h"

#include "platform/gfx/cascade_display.h"

CascadeRect CascadeScreen::GetRect() const {
    return {0, 0, CascadeDisplay::WIDTH, CascadeDisplay::HEIGHT};
}

void CascadeInput::NotifyScreenActivity() {
    if (CascadeDisplay* display = CascadeDisplay::Installed()) display->NotifyActivity();
}
