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
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Scripts/ScriptTestRuntime.h"

namespace
{
class GUIScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testscript::Start({.dataFolder = NERIN_GUI_SCRIPT_TEST_DATA, .gameAssembly = "GUIScripts.dll"}, &error)) << error;
        InitGUIManager();
    }
};
const ::testing::Environment* const s_Engine = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kScriptingModule, &kIMGUIModule}, EngineTestEnvironment::kWithMessageHandlers));
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GUIScriptEnvironment);

std::string Take() { return testscript::Take("GUITrace"); }

RiduRerereviz* AddGUIScripted(const char* className)
{
    return testscript::AddScript(*CreateGameObjectWithHideFlags("Scripted", true, 0, nullptr), className);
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
