#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdio>

// Constant-initialised: registrations from other files' static objects may run before this file's.
RegisterRuntimeInitializeAndCleanup::CallbackFunction RegisterRuntimeInitializeAndCleanup::s_InitializationCallbacks[kMaxCallbacks] = {};
RegisterRuntimeInitializeAndCleanup::CallbackFunction RegisterRuntimeInitializeAndCleanup::s_CleanupCallbacks[kMaxCallbacks] = {};
int RegisterRuntimeInitializeAndCleanup::s_NumRegisteredCallbacks = 0;

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup)
{
    if (s_NumRegisteredCallbacks >= kMaxCallbacks)
    {
        // Static initialisation: the log may not exist yet.
        std::fprintf(stderr, "RegisterRuntimeInitializeAndCleanup: more than %d pairs registered; pair ignored\n", (int)kMaxCallbacks);
        return;
    }
    s_InitializationCallbacks[s_NumRegisteredCallbacks] = initialize;
    s_CleanupCallbacks[s_NumRegisteredCallbacks] = cleanup;
    s_NumRegisteredCallbacks++;
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    for (int i = 0; i < s_NumRegisteredCallbacks; ++i)
        if (s_InitializationCallbacks[i] != nullptr)
            s_InitializationCallbacks[i]();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    for (int i = s_NumRegisteredCallbacks - 1; i >= 0; --i)
        if (s_CleanupCallbacks[i] != nullptr)
            s_CleanupCallbacks[i]();
}
