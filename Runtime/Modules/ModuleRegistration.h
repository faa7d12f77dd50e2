#pragma once
// Modules that register themselves instead of being linked into the program's table. A module in a
// separate library enters the engine-module table (Runtime/Modules/EngineModule.h) through
// RegisterModuleInDynamicLibrary, whose entry point calls RegisterModuleInfo: the module becomes one more
// record of the installed table, after the records already there, and the class registry and the script
// runtime walk it with the others (AddAllModuleClasses, RegisterAllModuleInternalCalls). At most
// kMaxModuleCount modules registered this way are in the table at once; they leave with the table
// (SetEngineModules). The statically linked modules are the program's own table
// (GetProgramEngineModules), which RegisterStaticallyLinkedModules installs. Main thread, during start-up.

// What a module's class registration is handed; it carries nothing, and each call gets one of its own.
class ClassRegistrationContext
{
public:
    void ValidateRegisteredClassID(int classID, const char* name) {}
};

struct ModuleRegistrationInfo
{
    // Either may be null.
    void (*registerClassesCallback)(ClassRegistrationContext& context);
    void (*registerIcallsCallback)();
};

enum { kMaxModuleCount = 10 };

// Appends the module to the installed table; false, with an error, when kMaxModuleCount registered modules
// are in it already.
bool RegisterModuleInfo(const ModuleRegistrationInfo& info);
// Installs the program's table when nothing is installed yet (RegisterStaticallyLinkedModules); true when
// the table then holds a module.
bool RegisterAvailableModules();
// Installs the program's table, followed by the registered modules the installed table holds.
void RegisterStaticallyLinkedModules();
// The class registry's walk (AddAllModuleClasses) and the script runtime's (RegisterAllModuleInternalCalls),
// after installing the program's table when nothing is installed yet.
void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context);
void RegisterAllAvailableModuleICalls();
// Loads "Contents/Frameworks/VivOvoravezudOvarev_<libraryName>.so" below the application folder and calls
// its "RegisterModule_<moduleName>" entry. A missing library or symbol is logged by the loader and
// registers nothing.
void RegisterModuleInDynamicLibrary(const char* libraryName, const char* moduleName);

// The number of registered modules in the installed table.
int GetAvailableModuleCount();
