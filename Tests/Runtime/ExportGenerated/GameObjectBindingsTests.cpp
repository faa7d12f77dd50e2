// GameObject and Component bindings driven by scripts: creation, search, components, tags, activation.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class GameObjectBindings : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDefaultTagsAndLayerMasks(); }
};
}

TEST_F(GameObjectBindings, CreateFindAndDestroy)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "CreateAndFind"),
                 { { "name", "Hero" }, { "default name", "New Game Object" }, { "has a transform", "True" },
                   { "transform's game object", "True" }, { "found by name", "True" }, { "found as a root", "True" },
                   { "child found by path", "True" }, { "child is no root", "True" }, { "empty path finds nothing", "True" },
                   { "child destroyed with its parent", "True" }, { "destroyed is not found", "True" } });
}

TEST_F(GameObjectBindings, ComponentQueries)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "Components"),
                 { { "by type is the transform", "True" }, { "by name", "True" }, { "component count", "1" },
                   { "unknown class not added", "True" }, { "from a component", "True" }, { "no camera", "True" },
                   { "no rigidbody", "True" }, { "generic query", "True" } });
}

TEST_F(GameObjectBindings, TagsAndTheirExceptions)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "Tags"),
                 { { "tag at first", "Untagged" }, { "tag set", "Player" }, { "compared", "True" },
                   { "component compares the old tag", "False" }, { "found by tag", "True" }, { "count with the tag", "1" },
                   { "defined tag nobody carries finds nothing", "True" }, { "defined tag nobody carries gives an empty array", "0" },
                   { "tag only an inactive object carries finds nothing", "True" },
                   { "setting an undefined tag", "NerinException: Tag: NoSuchTag is not defined!" },
                   { "finding an undefined tag", "NerinException: Tag: NoSuchTag is not defined!" } });
}

TEST_F(GameObjectBindings, QueriesOfInactiveObjectsLeaveThemOutOnlyWhenAsked)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "InactiveQueries"),
                 { { "single query on the inactive child", "True" }, { "all of the inactive child, inactive left out", "0" },
                   { "all of the inactive child, inactive included", "1" }, { "below the parent, inactive left out", "1" },
                   { "below the parent, inactive included", "2" }, { "own components of the inactive child", "1" } });
}

TEST_F(GameObjectBindings, ScriptBehaviourWithoutItsScriptIsNullInArrays)
{
    Nerin::GameObject* go = CreateGameObject("Broken", "Transform", nullptr);
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    behaviour->SetScript(PPtr<MonoScript>());
    go->AddComponentInternal(behaviour);
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(nullptr, behaviour->GetInstance());
    ExpectChecks(CallScriptString("GameObjectScripts", "WithMissingScript", { ObjectToScriptingObjectImpl(go) }),
                 { { "component count", "2" }, { "null entries", "1" }, { "transform first", "True" }, { "behaviours found", "1" },
                   { "behaviour entry is null", "True" }, { "single behaviour query", "True" } });
    DestroyObjectHighLevel(go);
}

TEST_F(GameObjectBindings, ActivationFollowsTheHierarchy)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "Activation"),
                 { { "parent activeSelf", "False" }, { "child activeSelf", "True" }, { "child activeInHierarchy", "False" },
                   { "child active", "False" }, { "child's transform active", "False" },
                   { "child activeInHierarchy after activating the parent", "True" }, { "layer", "5" } });
}

TEST_F(GameObjectBindings, DestroyedGameObjectRaisesNullReference)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "Destroyed"),
                 { { "tag", "NullReferenceException: ''" }, { "layer", "NullReferenceException: ''" },
                   { "transform's game object", "NullReferenceException: ''" } });
}

TEST_F(GameObjectBindings, SampleAnimationPosesTheHierarchyAtTheWrappedTime)
{
    ExpectChecks(CallScriptString("GameObjectScripts", "SampledPose"),
                 { { "at 0.5", "1.00" }, { "at 1.5", "1.00" }, { "null clip", "NullReferenceException: ''" },
                   { "destroyed game object", "NullReferenceException: ''" } });
}

// This program has no mesh or renderer classes: the components are refused, the named game objects are
// still made; a type outside 0 to 5 makes nothing.
TEST_F(GameObjectBindings, PrimitivesAreNamedGameObjectsAndUnknownTypesAreNull)
{
    LogCapture log(LogCapture::kConsoleEntries);
    ExpectChecks(CallScriptString("GameObjectScripts", "Primitives"),
                 { { "type 0", "Sphere" }, { "type 1", "Capsule" }, { "type 2", "Cylinder" }, { "type 3", "Cube" },
                   { "type 4", "Plane" }, { "type 5", "Quad" }, { "type 6", "True" }, { "type -1", "True" } });
}

TEST_F(GameObjectBindings, RemovedAnimationCallsOnlyReportAnError)
{
    LogCapture log(LogCapture::kConsoleEntries);
    CallScript("GameObjectScripts", "Unsupported");
    EXPECT_NE(-2, log.Find("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();").line);
    EXPECT_NE(-2, log.Find("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();").line);
}

TEST_F(GameObjectBindings, EngineCallsFromAnotherThreadRaiseAndChangeNothing)
{
    LogCapture log;
    ExpectChecks(CallScriptString("GameObjectScripts", "OffMainThread"),
                 { { "refused", "9000" },
                   { "first", "GameObject.Internal_CreateGameObject can only be called from the main thread. "
                              "Constructors and field initializers run on the loading thread when a level loads: move such code to Awake or Start." },
                   { "math", "9" }, { "gui color off the main thread", "RGBA(0.000, 0.000, 0.000, 0.000)" }, { "objects", "0" },
                   { "position", "(1.0, 2.0, 3.0)" }, { "field of view", "50" }, { "no light", "True" }, { "alive", "True" },
                   { "main thread still works", "Main" } });
    EXPECT_EQ(1, log.Count("OffMainThread: the log works on a thread"));
    EXPECT_EQ(1, log.Count("GUI.INTERNAL_get_color can only be called from the main thread."));
}
