#pragma once
// Hands the game's default cursor to the platform's cursor manager. While none is installed the
// player keeps the system cursor. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class Texture2D;
class Vector2f;

class ICursorInitialization
{
public:
    virtual ~ICursorInitialization() {}
    // Makes `texture` the default cursor with its hot spot in texture pixels; null selects the system arrow.
    virtual void InitializeCursors(Texture2D* texture, const Vector2f& hotspot) = 0;
};

NERIN_SERVICE_ACCESSORS(ICursorInitialization);
