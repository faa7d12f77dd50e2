#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/File.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
MonoManager* s_Manager = nullptr;
std::vector<std::string> s_LoadedNames;
const std::vector<std::string> kDefaultNames = { "NerinEngine.dll", "", "GameScripts.dll" };

int s_DebuggerAlertsAtStartUp = 0;

class MonoEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::mainThreadId = Thread::GetCurrentThreadID();
        BaseObjectManager::StaticInitialize();
        // The script runtime's classes are registered before the class table fills the rest.
        TextAsset::RegisterClass();
        MonoScript::RegisterClass();
        MonoManager::RegisterClass();
        StartObjectModel(kObjectModelWithMessageHandlers);

        // An empty value still asks for the debugger alert.
        setenv("NERIN_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
        static const EngineModule kTestModule = {.name = "MonoTests", .registerInternalCalls = &RegisterTestInternalCalls};
        static const EngineModule* const kModules[] = {&kTestModule};
        SetEngineModules(kModules);
        File::SetCurrentDirectory(TestDataFolder());
        std::vector<std::string> paths = { "/usr/lib", TestDataFolder() + "/Managed" };
        LogCapture console(LogCapture::kConsoleLines);
        ASSERT_TRUE(InitializeMonoFromMain(paths, "/etc", 0, nullptr));
        s_DebuggerAlertsAtStartUp = console.Count("You can attach a debugger now if you want");
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MonoEnvironment);
}

int DebuggerAlertsAtStartUp()
{
    return s_DebuggerAlertsAtStartUp;
}

std::string TestDataFolder()
{
    return NERIN_MONO_TEST_DATA;
}

int ReloadWith(const std::vector<std::string>& names)
{
    if (s_Manager == nullptr)
    {
        s_Manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Manager);
    }
    MonoManager::AssemblyNames& list = s_Manager->GetAssemblyNames();
    list.clear();
    for (const std::string& name : names)
        list.push_back(NerinStr(name.c_str()));
    s_LoadedNames = names;
    return s_Manager->ReloadAssembly(s_Manager->GetAvailableDllAssemblyMask());
}

MonoManager& LoadedMonoManager()
{
    if (s_Manager == nullptr || s_LoadedNames != kDefaultNames || s_Manager->GetEngineImage() == nullptr)
        ReloadWith(kDefaultNames);
    return *s_Manager;
}

MonoClass* GameClass(const char* name, const char* nameSpace)
{
    MonoManager& manager = LoadedMonoManager();
    return manager.GetMonoClassWithAssemblyName(name, nameSpace, "GameScripts.dll");
}

MonoMethod* GameMethod(const char* className, const char* methodName, int parameterCount)
{
    MonoClass* klass = GameClass(className);
    return klass ? mono_class_get_method_from_name(klass, methodName, parameterCount) : nullptr;
}
