#pragma once
// What the engine asks of the input manager: the mouse position, whether a text field takes the
// keyboard, and the quit-requested flag that a quit request sets and a script's cancel clears. While no
// input manager is installed the mouse is at (0, 0), no text field has input, and the player life cycle
// keeps the quit flag itself. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class IInputManager
{
public:
    virtual ~IInputManager() {}
    // The current mouse position in pixels.
    virtual void GetMousePosition(float& x, float& y) const = 0;
    virtual bool GetTextFieldInput() const { return false; }
    virtual void SetQuitRequested(bool requested) {}
    virtual bool IsQuitRequested() const { return false; }
    // Zeroes every axis and all key, mouse and joystick state (keys held now count as released).
    virtual void ResetInputAxes() {}
};

NERIN_SERVICE_ACCESSORS(IInputManager);
