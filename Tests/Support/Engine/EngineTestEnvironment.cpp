#include "Tests/Support/Engine/EngineTestEnvironment.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    std::vector<const EngineModule*> s_Modules;
}

EngineTestEnvironment::EngineTestEnvironment(std::initializer_list<const EngineModule*> modules, int options)
    : m_Modules(modules), m_Options(options)
{
}

void EngineTestEnvironment::SetUp()
{
    s_Modules = m_Modules;
    SetEngineModules(s_Modules);
    BaseObjectManager::StaticInitialize();
    EventManager::StaticInitialize();
    RegisterAndInitializeAllClasses();
    Object::CallInitializeClass();
    if (m_Options & kWithMessageHandlers)
        Nerin::InitializeMessageHandlers();
}

void EngineTestEnvironment::TearDown()
{
    Nerin::CleanupMessageHandlers();
    Object::CleanupAllClasses();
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

void ModuleTableEnvironment::SetUp()
{
    s_Modules = m_Modules;
    SetEngineModules(s_Modules);
}

void ModuleTableEnvironment::TearDown()
{
    SetEngineModules({});
}
