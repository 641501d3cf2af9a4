#include "platform/gfx/cascade_keys.h"

#include <SDL.h>

namespace {

struct NamedKey {
    const char* name;
    unsigned long code;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"KEY_SELECT", KEY_SELECT},   {"KEY_NORTH", KEY_NORTH},       {"KEY_SOUTH", KEY_SOUTH},
    {"KEY_WEST", KEY_WEST},       {"KEY_EAST", KEY_EAST},         {"KEY_PLAY", KEY_PLAY},
    {"KEY_STOP", KEY_STOP},       {"KEY_NEXT", KEY_NEXT},         {"KEY_PREVIOUS", KEY_PREVIOUS},
    {"KEY_ZOOM_IN", KEY_ZOOM_IN}, {"KEY_ZOOM_OUT", KEY_ZOOM_OUT}, {"KEY_MENU", KEY_MENU},
    {"KEY_INFO", KEY_INFO},       {"KEY_EXIT", KEY_EXIT},
};

// The desktop keyboard standing in for the remote (also in the README):
//   arrows           KEY_NORTH, KEY_SOUTH, KEY_WEST, KEY_EAST
//   Enter            KEY_SELECT (keypad Enter too)
//   Space            KEY_PLAY (play or pause)
//   S                KEY_STOP
//   N, P             KEY_NEXT, KEY_PREVIOUS
//   Page Up, Down    KEY_ZOOM_IN, KEY_ZOOM_OUT (page up, page down in lists)
//   M                KEY_MENU
//   I                KEY_INFO
//   Escape, Backspace KEY_EXIT
struct KeyboardKey {
    SDL_Keycode keycode;
    unsigned long code;
};

constexpr KeyboardKey KEYBOARD_MAP[] = {
    {SDLK_UP, KEY_NORTH},       {SDLK_DOWN, KEY_SOUTH},     {SDLK_LEFT, KEY_WEST},
    {SDLK_RIGHT, KEY_EAST},     {SDLK_RETURN, KEY_SELECT},  {SDLK_KP_ENTER, KEY_SELECT},
    {SDLK_SPACE, KEY_PLAY},     {SDLK_s, KEY_STOP},         {SDLK_n, KEY_NEXT},
    {SDLK_p, KEY_PREVIOUS},     {SDLK_PAGEUP, KEY_ZOOM_IN}, {SDLK_PAGEDOWN, KEY_ZOOM_OUT},
    {SDLK_m, KEY_MENU},         {SDLK_i, KEY_INFO},         {SDLK_ESCAPE, KEY_EXIT},
    {SDLK_BACKSPACE, KEY_EXIT},
};

}  // namespace

bool CascadeIsNavKey(unsigned long key) {
    return key == KEY_NORTH || key == KEY_SOUTH || key == KEY_WEST || key == KEY_EAST;
}

unsigned long CascadeKeyFromName(const std::string& name) {
    for (const NamedKey& key : NAMED_KEYS) {
        if (name == key.name) return key.code;
    }
    return 0;
}

unsigned long CascadeKeyFromKeyboard(int sdl_keycode) {
    for (const KeyboardKey& key : KEYBOARD_MAP) {
        if (key.keycode == sdl_keycode) return key.code;
    }
    return 0;
}
