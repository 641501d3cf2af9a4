#pragma once
// The remote's key codes as the windows compare them, their names (for the
// control channel's "cascade key"), and the desktop keyboard that stands in
// for the remote.

#include <string>

constexpr unsigned long KEY_SELECT = 0x1000b;
constexpr unsigned long KEY_NORTH = 0x1000c;
constexpr unsigned long KEY_SOUTH = 0x1000d;
constexpr unsigned long KEY_WEST = 0x1000e;
constexpr unsigned long KEY_EAST = 0x1000f;
constexpr unsigned long KEY_PLAY = 0x10018;
constexpr unsigned long KEY_STOP = 0x10019;
constexpr unsigned long KEY_NEXT = 0x1001b;
constexpr unsigned long KEY_PREVIOUS = 0x1001c;
constexpr unsigned long KEY_ZOOM_IN = 0x1001d;
constexpr unsigned long KEY_ZOOM_OUT = 0x1001e;
constexpr unsigned long KEY_MENU = 0x10020;
constexpr unsigned long KEY_INFO = 0x10021;
constexpr unsigned long KEY_EXIT = 0x10022;

// True for the four arrows, which reach OnNavKey rather than OnKeyDown.
bool CascadeIsNavKey(unsigned long key);
// The code of the key named `name` ("KEY_SELECT" ... "KEY_EXIT", exact
// case); 0 for any other name.
unsigned long CascadeKeyFromName(const std::string& name);
// The remote key a desktop key stands for (an SDL_Keycode); 0 for keys that
// stand for none. The map is in cascade_keys.cpp and the README.
unsigned long CascadeKeyFromKeyboard(int sdl_keycode);
