#pragma once
// One runtime per test process: the object model is set up, the runtime started with the test data folder
// as the data folder (current directory), and a MonoManager loaded with the engine and game assemblies.

#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Tests/Support/Engine/LogCapture.h"

// The manager with {"NerinEngine.dll", "", "GameScripts.dll"} loaded; reloaded when a test changed it.
MonoManager& LoadedMonoManager();
// Reloads with these names (the mask of the files present); returns the reload result.
int ReloadWith(const std::vector<std::string>& names);

// A game-assembly class by name (empty namespace unless given).
MonoClass* GameClass(const char* name, const char* nameSpace = "");
MonoMethod* GameMethod(const char* className, const char* methodName, int parameterCount = -1);

std::string TestDataFolder();
// How often start-up logged the debugger alert's header.
int DebuggerAlertsAtStartUp();
// The internal calls of the test scripts, registered by start-up (defined with the utility tests).
void RegisterTestInternalCalls();
