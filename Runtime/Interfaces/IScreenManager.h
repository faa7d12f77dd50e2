#pragma once
// What the object model and the cameras ask of the screen manager: the cursor's visibility and the size
// of the player's drawing area. While none is installed the cursor counts as hidden and the screen has
// no size.

class IScreenManager
{
public:
    virtual ~IScreenManager() {}
    virtual bool GetShowCursor() const = 0;
    // The current size of the player's drawing area, in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

IScreenManager* GetIScreenManager();
void SetIScreenManager(IScreenManager* screen);
