#pragma once
// Engine modules: features packaged apart from the start-up code register their classes and their script
// bindings through a fixed table of at most kMaxModuleCount entries. Statically linked modules enter the
// table through RegisterStaticallyLinkedModules; a module in a separate library enters it through
// RegisterModuleInDynamicLibrary, whose entry point calls RegisterModuleInfo. The class registry and the
// internal-call registration walk the table in registration order. Main thread, during start-up.

class ClassRegistrationContext;

struct ModuleRegistrationInfo
{
    // Either may be null.
    void (*registerClassesCallback)(ClassRegistrationContext& context);
    void (*registerIcallsCallback)();
};

enum { kMaxModuleCount = 10 };

// Appends a module to the table; false, with an error, when the table is full.
bool RegisterModuleInfo(const ModuleRegistrationInfo& info);
// Registers the statically linked modules when the table is still empty; true when the table then holds
// a module. The class registry takes module classes from the table whenever it holds one; while none is
// available it keeps naming the module classes from its class table.
bool RegisterAvailableModules();
// Calls each statically linked module's registration entry.
void RegisterStaticallyLinkedModules();
// Called by the class registry: each module's class registration, in registration order (the statically
// linked modules are registered first when the table is empty).
void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context);
// Called when the script runtime registers the engine's internal calls: each module's internal calls.
void RegisterAllAvailableModuleICalls();
// Loads "Contents/Frameworks/VivOvoravezudOvarev_<libraryName>.so" below the application folder and calls
// its "RegisterModule_<moduleName>" entry. A missing library or symbol is logged by the loader and
// registers nothing.
void RegisterModuleInDynamicLibrary(const char* libraryName, const char* moduleName);

// The number of filled table entries and one of them (index below the count).
int GetAvailableModuleCount();
const ModuleRegistrationInfo& GetAvailableModuleInfo(int index);
// Empties the table (shutdown and tests).
void ClearAvailableModules();
