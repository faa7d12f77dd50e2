#pragma once
// The script runtime for tests of script behaviours, started without the engine's bindings: the runtime
// from a test data folder (its Managed folder holds the engine and game assemblies), a script manager
// loading the engine assembly and the game assembly, the world playing, and a delayed-call manager in
// the manager context over a clock the test steps. Script behaviours' base constructor and the coroutine
// finalizer are internal calls registered here; a test adds its own before the assemblies load.
//
// The engine's object model comes first (EngineTestEnvironment, or the program's own start); a test
// program then registers a ScriptTestEnvironment, or calls Start itself when it needs steps between.

#include <string>
#include <vector>

#include "Runtime/GameCode/CallDelayed.h"
#include "Tests/Support/Engine/StepClock.h"

class MonoManager;
class MonoScript;
class RiduRerereviz;
struct MonoClass;
namespace Nerin
{
class GameObject;
}

namespace testscript
{
struct InternalCall
{
    const char* name;
    const void* function;
};

struct RuntimeDesc
{
    // Becomes the current folder; its Managed folder holds the assemblies.
    std::string dataFolder;
    std::string gameAssembly = "GameScripts.dll";
    // Registered before the assemblies load, after the two registered for every test.
    std::vector<InternalCall> internalCalls;
    bool worldPlaying = true;
    // A delayed-call manager in the manager context, and the clock it reads (none: the one it has).
    bool delayedCalls = true;
    IDelayedCallClock* clock = nullptr;
};

// Starts the runtime and loads the assemblies; false with the reason in `error` when it cannot.
bool Start(const RuntimeDesc& desc, std::string* error = nullptr);

// What Start made.
MonoManager& Manager();
DelayedCallManager& Calls();

// A class of the game assembly (null when it has none of the name).
MonoClass* GameClass(const char* name);
// The script of a class of the game assembly, one per class name, made on first use.
MonoScript* Script(const char* className);
// A script behaviour of the class added to the game object and awoken as made from code; a null class
// name gives a behaviour whose script is missing, as one read with script reference 0.
RiduRerereviz* AddScript(Nerin::GameObject& go, const char* className);
// What the scripts traced since the last call: the static Take() of the game assembly's trace class.
std::string Take(const char* traceClass = "Trace");
}
