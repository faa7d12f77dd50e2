#pragma once
// Start-up and clean-up pairs registered by static objects: the runtime runs the start-up halves in
// registration order when it starts and the clean-up halves in reverse order when it stops. Either
// function may be null. Registration happens during static initialisation only (single-threaded);
// at most kMaxCallbacks pairs fit, further registrations are refused with a message on stderr.

class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef void (*CallbackFunction)();
    enum { kMaxCallbacks = 40 };

    RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup);

    static void ExecuteInitializations();
    static void ExecuteCleanup();
    static int GetRegisteredCount() { return s_NumRegisteredCallbacks; }

private:
    static CallbackFunction s_InitializationCallbacks[kMaxCallbacks];
    static CallbackFunction s_CleanupCallbacks[kMaxCallbacks];
    static int s_NumRegisteredCallbacks;
};
