#include "PlatformDependent/LinuxPlayer/PlayerModules.h"

#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Utilities/LogAssert.h"

void InstallPlayerModules()
{
    std::span<const EngineModule* const> modules = GetProgramEngineModules();
    if (modules.empty())
        ErrorString("InstallPlayerModules: this program has no engine module table; its build must ask for one "
                    "(MODULE_TABLE).");
    SetEngineModules(modules);
}
