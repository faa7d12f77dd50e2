#include "Runtime/Modules/ModuleRegistration.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Modules/LoadDynamicLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One slot per module registered at run time: its registration and the table record made of it. A slot
// is taken while the installed table holds its record.
ModuleRegistrationInfo s_Infos[kMaxModuleCount];
EngineModule s_Records[kMaxModuleCount];

// A record's addClasses takes no context, so each slot has its own function handing one to the module.
template<size_t Slot>
void RegisterClassesOfSlot()
{
    ClassRegistrationContext context;
    s_Infos[Slot].registerClassesCallback(context);
}

template<size_t... Slots>
constexpr std::array<void (*)(), sizeof...(Slots)> MakeSlotClassRegistrations(std::index_sequence<Slots...>)
{
    return {&RegisterClassesOfSlot<Slots>...};
}
constexpr std::array<void (*)(), kMaxModuleCount> kSlotClassRegistrations =
    MakeSlotClassRegistrations(std::make_index_sequence<kMaxModuleCount>());

bool IsRegisteredRecord(const EngineModule* module)
{
    return module >= s_Records && module < s_Records + kMaxModuleCount;
}

bool IsSlotTaken(int slot)
{
    for (const EngineModule* module : GetEngineModules())
        if (module == &s_Records[slot])
            return true;
    return false;
}
}

bool RegisterModuleInfo(const ModuleRegistrationInfo& info)
{
    for (int slot = 0; slot < kMaxModuleCount; ++slot)
    {
        if (IsSlotTaken(slot))
            continue;
        s_Infos[slot] = info;
        s_Records[slot] = EngineModule{
            .name = "Registered module",
            .addClasses = info.registerClassesCallback != nullptr ? kSlotClassRegistrations[slot] : nullptr,
            .registerInternalCalls = info.registerIcallsCallback,
        };
        AddEngineModule(&s_Records[slot]);
        return true;
    }
    ErrorString(Format("Too many engine modules: at most %d can be registered; this module is ignored.",
                       (int)kMaxModuleCount));
    return false;
}

void RegisterStaticallyLinkedModules()
{
    std::span<const EngineModule* const> program = GetProgramEngineModules();
    std::vector<const EngineModule*> table(program.begin(), program.end());
    for (const EngineModule* module : GetEngineModules())
        if (IsRegisteredRecord(module))
            table.push_back(module);
    SetEngineModules(table);
}

bool RegisterAvailableModules()
{
    if (GetEngineModules().empty())
        RegisterStaticallyLinkedModules();
    return !GetEngineModules().empty();
}

void RegisterAllAvailableModuleClasses(ClassRegistrationContext&)
{
    RegisterAvailableModules();
    AddAllModuleClasses();
}

void RegisterAllAvailableModuleICalls()
{
    RegisterAvailableModules();
    RegisterAllModuleInternalCalls();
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

int GetAvailableModuleCount()
{
    int count = 0;
    for (const EngineModule* module : GetEngineModules())
        if (IsRegisteredRecord(module))
            ++count;
    return count;
}
