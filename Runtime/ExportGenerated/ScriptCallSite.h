#pragma once
// Messages that a binding gives once per place in the game's scripts that calls it, so that a call made
// every frame reports once and every other caller still hears about it. Main thread, inside a binding.

#include "Runtime/Utilities/LogAssert.h"

// Logs `message` with `mode` and `instanceID` unless it was logged before for the script location
// calling the binding: the innermost stack frame outside the engine's managed assembly, by method and
// IL offset. A call that no script frame makes counts as one location.
void LogOncePerScriptCallSite(const char* message, int mode, int instanceID = 0);
