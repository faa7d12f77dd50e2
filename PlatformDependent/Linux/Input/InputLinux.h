#pragma once
// The keyboard and mouse input of the Linux player, from SDL's events. The windowed player's event route
// hands every event to InputRouteSDLEvent before anything else sees it: mouse, wheel and key events
// become InputEvent records queued with the GUI, keys and mouse buttons become key states of the input
// manager, typed characters go into its input string, and key-downs with their text go through the text
// input view (TextInputView.h). SDL scancodes are keyboard usages and map to key codes through the key
// maps (InputKeyMaps.h). Each frame tick, before the player loop, InputReadMouseState turns the motion
// summed from the events (a quarter of SDL's relative motion, y up) into the mouse delta, and
// InputReadMousePosition stores the pointer's position in the player window (origin bottom left, y up).
// GUI coordinates have their origin at the top left of the window, y down, in player pixels. Main thread.

#include <string>

#include "Runtime/Math/Vector2.h"

union SDL_Event;
class InputEvent;

// The engine's modifier bits from SDL's: shift, ctrl, alt, the GUI key as "cmd", caps lock.
int ConvertSDLModifierFlags(int sdlModifiers);
// Fills a record from an SDL event: `characters` are the UTF-16 units the key typed (key events only).
void InitInputEventFromSDL(InputEvent& event, const SDL_Event& sdlEvent, const std::u16string& characters);
// The current mouse position in GUI coordinates; leaves the type, sets the rest of the pointer fields 0.
void GetImmediateMousePosition(InputEvent& event);
// Character from the typed units, key code from the scancode, then SanitizeKeyEvent.
void ProcessSDLKeyInput(InputEvent& event, const std::u16string& characters, int scancode);
// No character with ctrl; the keypad never "fkey"; backspace, delete, arrows, home to page down and
// f1 to f15 are "fkey" without a character; return's 13 becomes 10.
void SanitizeKeyEvent(InputEvent& event);

// The event route's input part: true when the event is finished here (a key-down for another window).
bool InputRouteSDLEvent(const SDL_Event& event);

// Adds (0.25 dx, -0.25 dy) to the motion of this frame.
void InputProcessMouseMove(float dx, float dy);
void InputReadMouseState();
void InputReadMousePosition();
// A point in global display coordinates relative to the player's view, in player pixels.
Vector2f LinuxGlobalPointToMousePos(const Vector2f& global);
Vector2f GetGlobalMousePos();
// Records whether an input method composes, and tells it where the candidate window goes.
void InputGetKeyboardIMEMode();
void ResetUnicodeInput();
// Drops every queued device event.
void ClearInputEvents();

// Builds the key maps and opens the joysticks; registers ResetInput for resolution switches.
void InputInit();
// Zeroes the motion and every axis, key and joystick value, and drops queued device events.
void ResetInput();
void ResetInputAfterPause();
void InputShutdown();
