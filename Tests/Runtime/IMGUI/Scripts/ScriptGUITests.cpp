#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
MonoManager* s_Manager = nullptr;

void GUINoOpConstructor(MonoObject*) {}

class GUIScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::mainThreadId = Thread::GetCurrentThreadID();
        static const EngineModule* const kModules[] = {&kScriptingModule, &kIMGUIModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelWithMessageHandlers);
        SetIsWorldPlaying(true);
        DelayedCallManager* calls = NERIN_NEW(DelayedCallManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(calls);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
        File::SetCurrentDirectory(NERIN_GUI_SCRIPT_TEST_DATA);
        std::vector<std::string> paths = {"/usr/lib", std::string(NERIN_GUI_SCRIPT_TEST_DATA) + "/Managed"};
        ASSERT_TRUE(InitializeMonoFromMain(paths, "/etc", 0, nullptr));
        mono_add_internal_call("NerinEngine.RiduRerereviz::.ctor", (const void*)&GUINoOpConstructor);
        s_Manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Manager);
        for (const char* name : {"NerinEngine.dll", "", "GUIScripts.dll"})
            s_Manager->GetAssemblyNames().push_back(NerinStr(name));
        ASSERT_EQ(0, (int)s_Manager->ReloadAssembly(s_Manager->GetAvailableDllAssemblyMask()));
        InitGUIManager();
    }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GUIScriptEnvironment);

std::string Take()
{
    MonoClass* trace = s_Manager->GetMonoClassWithAssemblyName("GUITrace", "", "GUIScripts.dll");
    MonoMethod* take = mono_class_get_method_from_name(trace, "Take", 0);
    return MonoStringToCpp((MonoString*)mono_runtime_invoke(take, nullptr, nullptr, nullptr));
}

MonoScript* GUIScript(const char* className)
{
    static std::map<std::string, MonoScript*> s_Scripts;
    MonoScript*& script = s_Scripts[className];
    if (script == nullptr)
    {
        script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(script);
        script->Reset();
        script->Init(NerinStr(), className, "", "GUIScripts.dll", false);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return script;
}

RiduRerereviz* AddGUIScripted(const char* className)
{
    Nerin::GameObject* go = CreateGameObjectWithHideFlags("Scripted", true, 0, nullptr);
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    behaviour->SetScript(PPtr<MonoScript>(GUIScript(className)));
    Nerin::GameObject::AddComponentInternal(*go, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return behaviour;
}

TEST(ScriptGUI, ABehaviourWithOnGUIJoinsTheGUIAndStartsFirst)
{
    Take();
    RiduRerereviz* tracer = AddGUIScripted("GUITracer");
    RiduRerereviz* plain = AddGUIScripted("NoGUI");
    EXPECT_TRUE(tracer->GetGUINode().IsInList());
    EXPECT_FALSE(plain->GetGUINode().IsInList());
    GetGUIManager().Repaint();
    EXPECT_EQ(Take(), "Start,OnGUI,OnGUI");  // layout, then repaint
    ASSERT_NE(tracer->GetObjectGUIState(), nullptr);

    tracer->SetEnabled(false);
    EXPECT_FALSE(tracer->GetGUINode().IsInList());
    GetGUIManager().Repaint();
    EXPECT_EQ(Take(), "");
    tracer->SetEnabled(true);
    GetGUIManager().Repaint();
    EXPECT_EQ(Take(), "OnGUI,OnGUI");
    DestroyObjectHighLevel(tracer->GetGameObjectPtr(), true);
    DestroyObjectHighLevel(plain->GetGameObjectPtr(), true);
    EXPECT_TRUE(GetGUIManager().m_GUIScripts.empty());
}

TEST(ScriptGUI, AnOnGUIThatThrowsIsLoggedAndTheOthersStillRun)
{
    Take();
    RiduRerereviz* thrower = AddGUIScripted("GUIThrower");
    RiduRerereviz* tracer = AddGUIScripted("GUITracer");
    LogCapture log;
    GetGUIManager().Repaint();
    // Layout in registration order, drawing in reverse.
    EXPECT_EQ(Take(), "Throw,Start,OnGUI,OnGUI,Throw");
    EXPECT_EQ(log.Count("gui failed"), 2);
    EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);
    EXPECT_EQ(GetGUIState().m_ObjectGUIState, nullptr);
    DestroyObjectHighLevel(thrower->GetGameObjectPtr(), true);
    DestroyObjectHighLevel(tracer->GetGameObjectPtr(), true);
}
}
