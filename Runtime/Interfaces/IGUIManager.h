#pragma once
// What the player loop asks of the immediate-mode GUI. While none is installed the GUI does not use the
// mouse. Main thread.

class IGUIManager
{
public:
    virtual ~IGUIManager() {}
    // Whether a GUI control holds the mouse, so that scripts' mouse events are not sent for it.
    virtual bool IsUsingMouse() const = 0;
};

IGUIManager* GetIGUIManager();
void SetIGUIManager(IGUIManager* gui);
