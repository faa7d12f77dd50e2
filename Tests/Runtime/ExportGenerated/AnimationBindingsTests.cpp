// Legacy animation from C#: curves, events, clips, the Animation component and its states, and an event
// received by a script callback.

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

TEST(AnimationBindings, CurvesKeepTheirKeysInOrderAndCheckTheirIndices)
{
    ExpectChecks(CallScriptString("AnimationScripts", "Curves"),
                 {
                     {"empty length", "0"},
                     {"empty pre", "ClampForever"},
                     {"empty post", "ClampForever"},
                     {"sorted", "0:0 1:10 2:20"},
                     {"evaluate", "5"},
                     {"add existing", "-1"},
                     {"after add existing", "0:0 1:10 2:20"},
                     {"add new", "3"},
                     {"key 3", "30"},
                     {"move", "2"},
                     {"after move", "1:10 2:20 2.5:5 3:30"},
                     {"after remove", "2:20 2.5:5 3:30"},
                     {"remove -1", "IndexOutOfRangeException: "},
                     {"key past end", "IndexOutOfRangeException: "},
                     {"smooth past end", "IndexOutOfRangeException: "},
                     {"wrap 1", "8/8"},
                     {"wrap 2", "2/2"},
                     {"wrap 4", "4/4"},
                     {"wrap 8", "8/8"},
                     {"wrap 0", "8/8"},
                 });
}

TEST(AnimationBindings, RecordsWithoutTheirNativeSideRaise)
{
    LogCapture log;
    ExpectChecks(CallScriptString("AnimationScripts", "DetachedCurveAndEvent"),
                 {
                     {"remove -1 without record", "IndexOutOfRangeException: "},
                     {"length without record", "NullReferenceException: "},
                     {"null event", "NullReferenceException: (null)"},
                     {"null type", "NullReferenceException: (null)"},
                 });
}

TEST(AnimationBindings, ScriptEventsCarryTheirFields)
{
    ExpectChecks(CallScriptString("AnimationScripts", "Events"),
                 {
                     {"time", "0"},
                     {"name", "''"},
                     {"object", "True"},
                     {"state", "True"},
                     {"set", "0.5 Hit text 4 1.5 DontRequireReceiver"},
                 });
}

TEST(AnimationBindings, ClipsReportTheirRangeAndSettings)
{
    ExpectChecks(CallScriptString("AnimationScripts", "Clip"),
                 {
                     {"length", "3"},
                     {"frame rate", "60"},
                     {"wrap", "Loop"},
                     {"bounds", "1 1"},
                     {"length with event", "4"},
                     {"cleared length", "4"},
                 });
}

TEST(AnimationBindings, TheComponentPlaysAndReportsItsStates)
{
    Nerin::GameObject* go = CreateGameObject("animated", "Transform", "Animation", nullptr);
    LogCapture log;
    MonoObject* wrapper = ObjectToScriptingObjectImpl(go);
    ExpectChecks(CallScriptString("AnimationScripts", "Component", {wrapper}),
                 {
                     {"clip count", "1"},
                     {"state count", "1"},
                     {"state", "walk"},
                     {"state length", "2"},
                     {"state clip", "walk"},
                     {"same object", "True"},
                     {"index count", "NerinException: Animation State out of bounds!"},
                     {"index -1", "NerinException: Animation State out of bounds!"},
                     {"play", "True"},
                     {"time", "1"},
                     {"normalized", "0.5"},
                     {"speed", "4"},
                     {"normalized speed", "2"},
                     {"layer", "3"},
                     {"sampled", "2"},
                     {"playing", "True True"},
                     {"queued", "walk - Queued Clone"},
                     {"stopped", "False"},
                     {"culling", "AlwaysAnimate"},
                     {"user bounds", "BasedOnUserBounds 1"},
                     {"not only if visible", "AlwaysAnimate 0"},
                     {"only if visible", "BasedOnRenderers True"},
                     {"mix null", "NullReferenceException: "},
                     {"removed", "0 NullReferenceException: "},
                     {"enumerated", "1"},  // the stopped queued clone, which has a name of its own
                 });
    DestroyObjectHighLevel(go, true);
}

TEST(AnimationBindings, AnEventInACallbackIsReadOnlyAndOutOfScopeAfterwards)
{
    Nerin::GameObject* go = CreateGameObject("evented", "Transform", "Animation", nullptr);
    MonoObject* goWrapper = ObjectToScriptingObjectImpl(go);
    MonoObject* type = CallScript("AnimationBindingsSupport", "ReceiverType");
    CallScript("AnimationBindingsSupport", "AddReceiver", {goWrapper, type});
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("clip");
    AnimationCurve curve;
    curve.AddKey(KeyframeTpl<float>(0.0F, 0.0F));
    curve.AddKey(KeyframeTpl<float>(1.0F, 1.0F));
    clip->AddFloatCurve(curve, "", ClassID(Transform), "m_LocalPosition.x");
    AnimationEvent event;
    event.time = 0.25F;
    event.functionName = "OnEvent";
    event.intParameter = 3;
    clip->AddRuntimeEvent(event);
    Animation& animation = *go->QueryComponent<Animation>();
    animation.AddClip(*clip);
    animation.Play("clip", 0);
    animation.UpdateAnimation(0.5);
    EXPECT_EQ("int 3, state clip, NerinException: AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data; "
              "after: NullReferenceException: Animation Event is out of scope",
              CallScriptString("AnimationEventReceiver", "Afterwards"));
    EXPECT_EQ(0.25F, clip->GetEvents()[0].time);
    DestroyObjectHighLevel(go, true);
    DestroySingleObject(clip);
}
