// Script lines written by the writer program and read back by the player's reader: a behaviour written
// disabled, and the execution order a class's script asset keeps for every behaviour of the class.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"

TEST(ScriptLinesWriting, DisabledBehavioursAndTheirClassesExecutionOrdersReadBack)
{
    TestFolder folder("script-lines");
    std::ofstream(folder.Path("level.scene")) << "gameobject Watchman\n  script Game.dll NightWatchman\n  enabled false\n  executionorder -100\n"
                                                 "gameobject Second\n  script Game.dll NightWatchman\n  enabled true\n"
                                                 "gameobject Rig\n  script Game.dll CameraRig\n  executionorder 250\n"
                                                 "gameobject Hero\n  script Game.dll CharacterMotor\n";
    const ChildResult written =
        RunChildProgram({.arguments = {NERIN_WRITER_TOOL, folder.Path("Data"), "--scene", "level0=" + folder.Path("level.scene")}});
    ASSERT_TRUE(written.Succeeded()) << written.Describe() << "\n" << written.output;

    struct Behaviour
    {
        bool enabled;
        std::string className;
        int executionOrder;
    };
    std::map<std::string, Behaviour> found;
    ReadBackLevel back(folder.Path("Data"));
    for (int32_t localID = 1; localID <= 64; ++localID)
        if (RiduRerereviz* behaviour = dynamic_cast<RiduRerereviz*>(back.Load(localID)))
        {
            MonoScript* script = behaviour->GetScript();
            ASSERT_NE(nullptr, script) << localID;
            found[behaviour->GetGameObject().GetName()] = {behaviour->GetEnabled(), std::string(script->GetScriptClassName().c_str()), script->GetExecutionOrder()};
        }
    const std::map<std::string, Behaviour> expected = {{"Watchman", {false, "NightWatchman", -100}},
                                                        {"Second", {true, "NightWatchman", -100}},
                                                        {"Rig", {true, "CameraRig", 250}},
                                                        {"Hero", {true, "CharacterMotor", 0}}};
    ASSERT_EQ(expected.size(), found.size());
    for (const auto& [name, behaviour] : expected)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, found.count(name));
        EXPECT_EQ(behaviour.enabled, found[name].enabled);
        EXPECT_EQ(behaviour.className, found[name].className);
        EXPECT_EQ(behaviour.executionOrder, found[name].executionOrder);
    }
}
