/*
 * Sets the widgets' fonts, and opens, closes and repaints the one main window for the application.
 * Opening and closing keep an atomic flag in step with the window pointer. A redraw request reads
 * only that flag, so another thread can ask for a repaint without touching the pointer or the
 * window.
 */
#include "ui/screen.h"

#include <cstdio>
#include <string>

#include "app/lirava.h"
#include "diag/log.h"
#include "platform/gfx/cascade_display.h"
#include "platform/gfx/cascade_screen.h"
#include "platform/gfx/cascade_widget.h"
#include "ui/buttons.h"
#include "ui/window.h"

namespace {

constexpr int WIDGET_FONT_SIZE = 22;
// The check boxes' labels ("         Genre/Artist/Album", 274 px at size 22)
// must fit their 220-px boxes, and "Save Settings" its 143-px button: at 17
// they take 211 and 117.
constexpr int SMALL_TEXT_FONT_SIZE = 17;
constexpr int MAIN_WINDOW_PLANE = 1;

}  // namespace

LiravaScreen::LiravaScreen(LiravaApp& app) : d_app(app) {}

LiravaScreen::~LiravaScreen() {
    close_main_window();
}

void LiravaScreen::setup_fonts() {
    CascadeFont font = CascadeWidget::GetFont(0);
    CascadeFont::Attributes attributes;
    font.GetAttributes(attributes);
    attributes.size = WIDGET_FONT_SIZE;
    font.SetAttributes(attributes);
    // Comes before the two small schemes are set: run after them, it would put a small scheme
    // numbered below NUM_SCHEMES back to size 22.
    for (int scheme = 0; scheme < CascadeWidget::NUM_SCHEMES; ++scheme) {
        CascadeWidget::SetFont(scheme, font);
    }
    attributes.size = SMALL_TEXT_FONT_SIZE;
    font.SetAttributes(attributes);
    CascadeWidget::SetFont(SMALL_TEXT_SCHEME, font);
    CascadeWidget::SetFont(SMALL_TEXT_FOCUSED_SCHEME, font);
}

bool LiravaScreen::open_main_window(std::string& error) {
    if (!CascadeFont::CheckSystemFont(error)) return false;
    for (const std::string& missing : CascadeFont::MissingFallbackFonts()) {
        LIRAVA_LOG(ui_domain, 2, "Font for other scripts missing, their text shows as boxes: %s\n",
                   missing.c_str());
    }
    d_window = std::make_unique<LiravaWindow>(d_app.GetDisplay(), d_app);
    // Raised before Materialize, so a repaint asked for meanwhile is passed on.
    d_window_open.store(true);
    d_window->SetRectAbsolute(CascadeScreen().GetRect());
    d_window->Materialize(MAIN_WINDOW_PLANE);
    d_app.GetDisplay().NotifyActivity();
    return true;
}

void LiravaScreen::close_main_window() {
    // Lowered before the window is deleted, so a request that reads the flag from here on asks for
    // no repaint.
    d_window_open.store(false);
    d_window.reset();
}

void LiravaScreen::request_redraw() {
    if (d_window_open.load()) d_app.GetDisplay().RequestRepaint();
}

std::unique_ptr<LiravaScreenControl> make_lirava_screen(LiravaApp& app) {
    return std::make_unique<LiravaScreen>(app);
}
