#pragma once
// One runtime per test process, started the way the player starts it: the bindings' registration runs
// during start-up, then a MonoManager loads the engine assembly and the test scripts ("GameScripts.dll").

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Tests/Support/Engine/LogCapture.h"

struct EngineModule;

// Adds a module to those the environment starts (before the bindings' own), for a test program whose
// bindings reach another subsystem; called during static initialisation. Always true.
bool AddBindingsTestModule(const EngineModule* module);
// The same for a module whose library is built on the bindings: it comes after the bindings' own, as in
// a program's table, so its script bindings register after the engine's.
bool AddBindingsTestModuleAfterBindings(const EngineModule* module);

MonoImage* EngineImage();

// Calls the static method of a test-script class (empty namespace) with the argument pointers; the
// result is the boxed value or object, null for void. A managed exception is stored in *exception (and
// the result is null); without an exception pointer the test fails on one.
MonoObject* CallScript(const char* className, const char* methodName, std::vector<void*> arguments = {},
                       MonoObject** exception = nullptr);
float CallScriptFloat(const char* className, const char* methodName, std::vector<void*> arguments = {});
int CallScriptInt(const char* className, const char* methodName, std::vector<void*> arguments = {});
bool CallScriptBool(const char* className, const char* methodName, std::vector<void*> arguments = {});
std::string CallScriptString(const char* className, const char* methodName, std::vector<void*> arguments = {});
// The "label=value" lines of a script's Checks (Assets/Checks.cs): each expected label must be reported
// with its value, and each reported label must be expected; every check is its own assertion.
void ExpectChecks(const std::string& reported, const std::vector<std::pair<std::string, std::string>>& expected);

// "Namespace.Class" and message of a managed exception.
std::string ExceptionClassName(MonoObject* exception);
std::string ExceptionMessage(MonoObject* exception);
