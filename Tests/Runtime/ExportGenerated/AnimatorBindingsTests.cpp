// Animators driven from C#: the parameter hash against zlib's crc32 (signed), the records' sizes, an
// unbound animator's neutral answers and warnings, a destroyed receiver, and what the IK and look-at
// calls leave in the component.

#include <gtest/gtest.h>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

// Expected values: python3 -c "import zlib,ctypes; print(ctypes.c_int32(zlib.crc32(s.encode('utf-8'))).value)"
TEST(AnimatorBindings, StringToHashIsTheSignedCrc32OfTheName)
{
    ExpectChecks(CallScriptString("AnimatorScripts", "Hashes"), {
                                                                   { "Speed", "-823668238" },
                                                                   { "Jump", "125937960" },
                                                                   { "empty", "0" },
                                                                   { "null", "0" },
                                                                   { "zero inside", "367556721" },
                                                                   { "umlaut", "2082468840" },
                                                                   { "cjk", "1526396973" },
                                                               });
}

// A pure function of its text: a field initialiser's hash, taken on the loading thread, is the main thread's.
TEST(AnimatorBindings, StringToHashMayBeCalledFromAnyThread)
{
    ExpectChecks(CallScriptString("AnimatorScripts", "HashesOffTheMainThread"),
                 { { "idle", "1432961145" }, { "same as on the main thread", "True" }, { "refused", "none" } });
}

TEST(AnimatorBindings, RecordSizes)
{
    ExpectChecks(CallScriptString("AnimatorScripts", "RecordSizes"), {
                                                                        { "AnimatorStateInfo", "20" },
                                                                        { "AnimatorTransitionInfo", "12" },
                                                                        { "MatchTargetWeightMask", "16" },
                                                                    });
    EXPECT_EQ(16, mono_class_array_element_size(GetScriptingManager().GetCommonClasses().animationInfo));
}

// Layer weights 1.0 and 0.0, zero records, no clips; a parameter call reports "not initialized" once
// while warnings are on and nothing once they are off.
TEST(AnimatorBindings, UnboundAnimatorAnswersNeutralValuesAndWarnsWhileLogging)
{
    LogCapture log(LogCapture::kConsoleEntries);
    ExpectChecks(CallScriptString("AnimatorScripts", "UnboundCalls"), {
                                                                         { "layer weight 0", "1" },
                                                                         { "layer weight 1", "0" },
                                                                         { "layer name", "[]" },
                                                                         { "state", "0 0 0 0 False" },
                                                                         { "transition", "0 0 0" },
                                                                         { "clips", "0" },
                                                                         { "bone", "True" },
                                                                         { "logWarnings", "True" },
                                                                         { "GetInteger", "0" },
                                                                         { "logWarnings off", "False" },
                                                                         { "curve", "False" },
                                                                         { "speed", "0.5" },
                                                                         { "avatar null", "True" },
                                                                     });
    EXPECT_EQ(2, log.Count("Animator has not been initialized."));
    EXPECT_NE(0, log.Find("Animator has not been initialized.").instanceID);
    EXPECT_EQ(0, log.Count("Invalid Layer Index"));
}

// The recorder time setters ignore even a destroyed receiver; every other call raises.
TEST(AnimatorBindings, DestroyedReceiverRaisesExceptForTheRecorderTimeSetters)
{
    ExpectChecks(CallScriptString("AnimatorScripts", "DestroyedReceiver"), {
                                                                              { "recorder times", "no exception" },
                                                                              { "speed", "NullReferenceException" },
                                                                              { "SetFloat", "NullReferenceException" },
                                                                              { "IsControlled", "NullReferenceException" },
                                                                          });
}

// SetLookAtWeight(0.5, 1, 1, 1, 0.5) scales body, head and eyes, not the clamp weight; a goal rotation
// round trips; goal 4 logs "Invalid Goal Index".
TEST(AnimatorBindings, LookAtWeightsAndGoalsReachTheAnimator)
{
    MonoObject* wrapper = CallScript("AnimatorScripts", "Rigged");
    ASSERT_NE(nullptr, wrapper);
    Animator* animator = static_cast<Animator*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(wrapper)));
    ASSERT_NE(nullptr, animator);
    ASSERT_TRUE(animator->IsAvatarInitialize());
    CallScript("AnimatorScripts", "LookAtAndGoals", {wrapper});
    EXPECT_EQ(Vector4f(0.5F, 0.5F, 0.5F, 0.5F), animator->GetLookAtWeights());
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), animator->GetLookAtPosition());
    EXPECT_EQ(0.25F, animator->GetGoalWeightPosition(1));
    EXPECT_EQ(Vector3f(4.0F, 5.0F, 6.0F), animator->GetAvatarPosition());
    LogCapture log(LogCapture::kConsoleEntries);
    ExpectChecks(CallScriptString("AnimatorScripts", "GoalsReadBack", {wrapper}), {
                                                                                    { "ik rotation", "(0.0, 0.6, 0.0, 0.8)" },
                                                                                    { "ik weight", "0.25" },
                                                                                    { "root", "(4.0, 5.0, 6.0)" },
                                                                                    { "invalid goal", "(0.0, 0.0, 0.0)" },
                                                                                });
    EXPECT_EQ(1, log.Count("Invalid Goal Index"));
    Avatar* avatar = animator->GetAvatar();
    DestroyObjectHighLevel(animator->GetGameObjectPtr(), true);
    DestroySingleObject(avatar);
}
