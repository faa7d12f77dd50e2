#pragma once
// What the object model asks of the screen manager. While none is installed the cursor counts as hidden.

class IScreenManager
{
public:
    virtual ~IScreenManager() {}
    virtual bool GetShowCursor() const = 0;
};

IScreenManager* GetIScreenManager();
void SetIScreenManager(IScreenManager* screen);
