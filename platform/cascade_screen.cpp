/*
 * Supplies the screen's fixed rectangle and passes input activity to the display, doing nothing
 * without an application object.
 */
#include "platform/cascade_screen.h"

#include "platform/cascade_app.h"
#include "platform/cascade_display.h"

CascadeRect CascadeScreen::GetRect() const {
    return {0, 0, CascadeDisplay::WIDTH, CascadeDisplay::HEIGHT};
}

void CascadeInput::NotifyScreenActivity() {
    if (CascadeApp* app = CascadeApp::GetApp()) app->GetDisplay().NotifyActivity();
}
