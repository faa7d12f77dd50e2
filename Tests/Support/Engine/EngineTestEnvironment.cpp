#include "Tests/Support/Engine/EngineTestEnvironment.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    std::vector<const EngineModule*> s_Modules;
}

EngineTestEnvironment::EngineTestEnvironment(std::initializer_list<const EngineModule*> modules, int options,
                                             void (*afterClasses)())
    : m_Modules(modules), m_Options(options), m_AfterClasses(afterClasses)
{
}

EngineTestEnvironment::EngineTestEnvironment(int options, void (*afterClasses)())
    : m_Modules(GetProgramEngineModules().begin(), GetProgramEngineModules().end()), m_Options(options),
      m_AfterClasses(afterClasses)
{
}

void EngineTestEnvironment::SetUp()
{
    s_Modules = m_Modules;
    SetEngineModules(s_Modules);
    StartObjectModel((m_Options & kWithMessageHandlers) ? kObjectModelWithMessageHandlers : kObjectModelClassesOnly, m_AfterClasses);
}

void EngineTestEnvironment::TearDown()
{
    StopObjectModel();
    SetEngineModules({});
}

const std::vector<const EngineModule*>& EngineTestEnvironment::GetModules()
{
    return s_Modules;
}

void ReinstallTestModules()
{
    SetEngineModules(s_Modules);
}

ModuleTableEnvironment::ModuleTableEnvironment(std::initializer_list<const EngineModule*> modules) : m_Modules(modules)
{
}

ModuleTableEnvironment::ModuleTableEnvironment()
    : m_Modules(GetProgramEngineModules().begin(), GetProgramEngineModules().end())
{
}

void ModuleTableEnvironment::SetUp()
{
    s_Modules = m_Modules;
    SetEngineModules(s_Modules);
}

void ModuleTableEnvironment::TearDown()
{
    SetEngineModules({});
}
