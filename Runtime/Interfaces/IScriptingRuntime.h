#pragma once
// What the engine asks of the script runtime outside the script bindings: attaching the loading thread,
// collecting garbage after a level load, the execution order of a script behaviour, and the managed
// dispatch of mouse events. The script runtime installs it when it starts; while none is installed
// threads need no attaching, nothing is collected, every behaviour has order 0 and no mouse events are
// sent.

#include "Runtime/Utilities/ServiceSlot.h"

class Object;

class IScriptingRuntime
{
public:
    virtual ~IScriptingRuntime() {}
    // Called on a thread other than the main thread before it touches script objects, and before that
    // thread ends. Attaches to the domain the main thread runs in.
    virtual void AttachCurrentThread() = 0;
    virtual void DetachCurrentThread() = 0;
    // A full collection (main thread).
    virtual void CollectGarbage() = 0;
    // The execution order of a script behaviour's script; false when the object has none.
    virtual bool GetScriptExecutionOrder(Object& behaviour, int& outExecutionOrder) = 0;
    // Runs the managed mouse-event dispatch once for this frame.
    virtual void SendMouseEvents(bool guiUsesMouse) = 0;
};

NERIN_SERVICE_ACCESSORS(IScriptingRuntime);
