#pragma once
// What the player loop and the input layer ask of the immediate-mode GUI. While none is installed the GUI
// does not use the mouse, queued events are dropped and no modal window shows. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class InputEvent;

class IGUIManager
{
public:
    virtual ~IGUIManager() {}
    // Whether a GUI control holds the mouse, so that scripts' mouse events are not sent for it.
    virtual bool IsUsingMouse() const = 0;
    // Queues a copy of a platform event for the next delivery of GUI events.
    virtual void QueueEvent(const InputEvent& event) {}
    // Whether the current GUI state shows a modal window (typed keys then stay out of the key state).
    virtual bool IsShowingModalWindow() const { return false; }
};

NERIN_SERVICE_ACCESSORS(IGUIManager);
