#pragma once
// The two scancode maps of the keyboard, 256 entries each (0 means no key), built by InputInit (before
// SDL's video is started: at the first look-up, with the same result, so that start-up does not load SDL):
// `hidkeymap`, the fixed table from SDL scancodes (which are HID keyboard usages) to engine key codes,
// and `keymap`, the same table overridden by the current keyboard layout: a key that types a character
// from 32 to 127 maps to that character's code, one that types a character above 127 to the next free
// "world" code (160 upwards, up to 255; later such keys keep their fixed entry), and the keypad always
// keeps its fixed codes. The layout is sampled once: when the map is built, or, when SDL's video was not
// started then (SDL knows no layout before), at the first look-up after it started. Main thread.

#include <cstdint>

// The keyboard layout: the key symbol a scancode types (SDL_GetKeyFromScancode, or a test's table).
typedef int32_t (*KeyboardLayoutLookup)(int scancode);

// Builds both maps; the layout lookup null means SDL's. Later calls rebuild them.
void BuildInputKeyMaps(KeyboardLayoutLookup lookup = nullptr);
// `hidkeymap`: 0 for scancodes outside 0 to 255.
int MapHIDScancodeToKey(int scancode);
// `keymap` (built on first use when InputInit has not run).
int MapSDLScancodeToKey(int scancode);
