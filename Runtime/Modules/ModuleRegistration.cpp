#include "Runtime/Modules/ModuleRegistration.h"

#include <string>

#include "Runtime/Modules/LoadDynamicLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ModuleRegistrationInfo gModuleRegistrationInfos[kMaxModuleCount];
int gAvailableModuleCount = 0;
}

bool RegisterModuleInfo(const ModuleRegistrationInfo& info)
{
    // The table has a fixed size; a module beyond it is refused instead of written past the end.
    if (gAvailableModuleCount >= kMaxModuleCount)
    {
        ErrorString(Format("Too many engine modules: at most %d can be registered; this module is ignored.", (int)kMaxModuleCount));
        return false;
    }
    gModuleRegistrationInfos[gAvailableModuleCount++] = info;
    return true;
}

void RegisterStaticallyLinkedModules()
{
    // No module of this build is linked statically: each module library calls RegisterModuleInfo from
    // its "RegisterModule_" entry when it is loaded.
}

bool RegisterAvailableModules()
{
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
    return gAvailableModuleCount > 0;
}

void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context)
{
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gModuleRegistrationInfos[i].registerClassesCallback)
            gModuleRegistrationInfos[i].registerClassesCallback(context);
}

void RegisterAllAvailableModuleICalls()
{
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gModuleRegistrationInfos[i].registerIcallsCallback)
            gModuleRegistrationInfos[i].registerIcallsCallback();
}

void RegisterModuleInDynamicLibrary(const char* libraryName, const char* moduleName)
{
    std::string path = AppendPathName(GetApplicationPath(),
                                      GetPathWithPlatformSpecificDllExtension(std::string("Contents/Frameworks/VivOvoravezudOvarev_") + libraryName));
    typedef void (*RegisterModuleFunction)();
    RegisterModuleFunction entry = (RegisterModuleFunction)LoadAndLookupSymbol(path, std::string("RegisterModule_") + moduleName);
    if (entry)
        entry();
}

int GetAvailableModuleCount() { return gAvailableModuleCount; }
const ModuleRegistrationInfo& GetAvailableModuleInfo(int index) { return gModuleRegistrationInfos[index]; }

void ClearAvailableModules()
{
    for (ModuleRegistrationInfo& info : gModuleRegistrationInfos)
        info = ModuleRegistrationInfo();
    gAvailableModuleCount = 0;
}
