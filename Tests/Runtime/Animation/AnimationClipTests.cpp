// Animation clips: setting, getting and removing curves with the exact messages, events, the range and
// the modification hook; the stored form against clips written by clip_layout_bytes.py (plain,
// compressed, empty with the default muscle clip, with muscle data, events with references) in both byte
// orders and by name, our writer reproducing those bytes, one type tree for every clip, and damaged clips.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

using namespace animationtest;

namespace
{
// Clips that receive "OnDidModifyMotion" (as users of another clip), in order.
std::vector<Object*> s_ModifyMotionReceivers;
void RecordModifyMotion(void* receiver, int, MessageData&)
{
    s_ModifyMotionReceivers.push_back(static_cast<Object*>(receiver));
}
void RegisterRecorder()
{
    Nerin::RegisterMessageHandler(ClassID(AnimationClip), kDidModifyMotion, &RecordModifyMotion, 0);
}
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers, &RegisterRecorder));

// A clip destroyed at the end of the test.
struct ClipScope
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    ~ClipScope() { DestroySingleObject(clip); }
    AnimationClip* operator->() const { return clip; }
};

// An animation state on the clip, as a legacy Animation component holds one: the clip tells it of every
// modification (its rebind bit is set and it takes the clip's range).
struct StateWatch
{
    AnimationState state;
    explicit StateWatch(AnimationClip* clip)
    {
        state.Init("Watch", clip, 0.0, 0, false);
        state.ClearDirtyMask();
    }
    // Whether the clip told its states of a modification since the last call.
    bool Notified()
    {
        const bool notified = (state.GetDirtyMask() & AnimationState::kRebindDirtyMask) != 0;
        state.ClearDirtyMask();
        return notified;
    }
};

AnimationCurve Ramp(float from, float to)
{
    AnimationCurve curve;
    curve.AddKey(Key(from, 0, 1, 1));
    curve.AddKey(Key(to, to - from, 1, 1));
    return curve;
}

std::vector<uint8_t> Fixture(const std::string& name, bool big)
{
    return RunCurveScript("clip_layout_bytes.py", name + (big ? " big" : " little"), "");
}

TypeTree* FindNode(TypeTree& tree, const char* name)
{
    for (TypeTree& child : tree.m_Children)
    {
        if (child.m_Name == name)
            return &child;
    }
    return nullptr;
}
}

TEST(AnimationClip, NewClipDefaults)
{
    ClipScope clip;
    EXPECT_EQ(60.0F, clip->GetSampleRate());
    EXPECT_EQ(0, clip->GetWrapMode());
    EXPECT_EQ(1, clip->GetAnimationType());
    EXPECT_FALSE(clip->GetCompressionEnabled());
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
    EXPECT_EQ(nullptr, clip->GetRuntimeAsset());
    EXPECT_EQ(0u, clip->GetRuntimeAssetSize());
    EXPECT_EQ(std::make_pair(0.0F, 1.0F), clip->GetRange()) << "no curves and no events";
}

TEST(AnimationClip, SettingGettingAndRemovingCurves)
{
    ClipScope clip;
    StateWatch watch(clip.clip);
    LogCapture log;
    const AnimationCurve ramp = Ramp(0, 2);

    clip->SetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.y", &ramp);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_TRUE(watch.Notified());
    clip->SetCurve("", 4, PPtr<MonoScript>(), "localPosition.x", &ramp);
    ASSERT_EQ(1u, clip->GetPositionCurves().size()) << "both forms reach one record";
    EXPECT_TRUE(watch.Notified());
    const KeyframeTpl<Vector3f>& key = clip->GetPositionCurves()[0].curve.GetKey(1);
    EXPECT_EQ(Vector3f(2, 2, 0), key.value);

    AnimationCurve out;
    EXPECT_TRUE(clip->GetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.y", &out));
    EXPECT_EQ(2, out.GetKeyCount());
    EXPECT_EQ(2.0F, out.GetKey(1).value);
    EXPECT_FALSE(clip->GetCurve("", 4, PPtr<MonoScript>(), "localPosition.y", &out)) << "only the m_ form is read";
    EXPECT_FALSE(clip->GetCurve("Arm", 4, PPtr<MonoScript>(), "m_LocalPosition.y", &out));
    EXPECT_FALSE(clip->GetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.q", &out));
    EXPECT_EQ(1, log.Count("Can't get curve because m_LocalPosition.q is not a valid Transform property."));
    EXPECT_FALSE(watch.Notified()) << "reading curves does not notify";

    // A rotation without a component letter: the new record stays empty, the error is logged, and the
    // clip still notifies.
    clip->SetCurve("Arm", 4, PPtr<MonoScript>(), "m_LocalRotation", &ramp);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ(0, clip->GetRotationCurves()[0].curve.GetKeyCount());
    EXPECT_EQ(1, log.Count("Can't assign curve because m_LocalRotation is not a valid Transform property."));
    EXPECT_TRUE(watch.Notified());
    clip->SetCurve("Arm", 4, PPtr<MonoScript>(), "m_LocalRotation.w", &ramp);
    EXPECT_TRUE(clip->GetCurve("Arm", 4, PPtr<MonoScript>(), "m_LocalRotation.w", &out));
    EXPECT_EQ(2.0F, out.GetKey(1).value);
    EXPECT_TRUE(watch.Notified());

    // Removing one component is refused; the whole curve goes by its plain name.
    const struct
    {
        const char* name;
        const char* message;
    } refusals[] = {
        {"m_LocalRotation.x", "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation curve with m_LocalRotation."},
        {"localPosition.z", "Can't remove individual position animation curve localPosition.z you must remove the entire animation curve with m_LocalPosition."},
        {"m_LocalScale.x", "Can't remove individual scale animation curve m_LocalScale.x you must remove the entire animation curve with m_LocalScale."},
    };
    for (const auto& r : refusals)
    {
        clip->SetCurve("Arm", 4, PPtr<MonoScript>(), r.name, nullptr);
        EXPECT_EQ(1, log.Count(r.message)) << r.name;
    }
    EXPECT_FALSE(watch.Notified()) << "refusals do not notify";
    EXPECT_EQ(1u, clip->GetRotationCurves().size());
    clip->SetCurve("Arm", 4, PPtr<MonoScript>(), "localRotation", nullptr);
    EXPECT_TRUE(clip->GetRotationCurves().empty());
    EXPECT_TRUE(watch.Notified());
    clip->SetCurve("Nobody", 4, PPtr<MonoScript>(), "m_LocalScale", nullptr);
    EXPECT_FALSE(watch.Notified()) << "removing a missing curve is silent";

    // Float curves are told apart by class, path, attribute and script.
    clip->SetCurve("Lamp", 108, PPtr<MonoScript>(), "m_Intensity", &ramp);
    PPtr<MonoScript> script;
    script.SetInstanceID(42);
    const AnimationCurve other = Ramp(1, 5);
    clip->SetCurve("Lamp", 108, script, "m_Intensity", &other);
    EXPECT_EQ(2u, clip->GetFloatCurves().size());
    clip->SetCurve("", 4, PPtr<MonoScript>(), "m_Enabled", &other);
    EXPECT_EQ(3u, clip->GetFloatCurves().size()) << "a transform property of no known prefix is a float curve";
    ASSERT_TRUE(clip->GetCurve("Lamp", 108, script, "m_Intensity", &out));
    EXPECT_EQ(5.0F, out.GetKey(1).time);
    ASSERT_TRUE(clip->GetCurve("Lamp", 108, PPtr<MonoScript>(), "m_Intensity", &out));
    EXPECT_EQ(2.0F, out.GetKey(1).time);
    clip->SetCurve("Lamp", 108, script, "m_Intensity", nullptr);
    EXPECT_FALSE(clip->GetCurve("Lamp", 108, script, "m_Intensity", &out));

    clip->SetCurve("Lamp", -1, PPtr<MonoScript>(), "m_Intensity", &ramp);
    EXPECT_EQ(1, log.Count("Can't assign curve because the type does not inherit from Component."));
}

TEST(AnimationClip, UsersHearOfEveryModification)
{
    ClipScope clip, user;
    clip->AddObjectUser(user->GetUserList());
    s_ModifyMotionReceivers.clear();
    const AnimationCurve ramp = Ramp(0, 1);
    clip->SetCurve("", 23, PPtr<MonoScript>(), "m_Value", &ramp);
    AnimationEvent event;
    clip->AddRuntimeEvent(event);
    clip->ClearCurves();
    clip->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(4u, s_ModifyMotionReceivers.size());
    for (Object* receiver : s_ModifyMotionReceivers)
        EXPECT_EQ(user.clip, receiver);
    clip->AddFloatCurve(ramp, "", 1, "a");
    clip->EnsureQuaternionContinuity();
    clip->SetCurve("x", 4, PPtr<MonoScript>(), "m_LocalScale", nullptr);
    EXPECT_EQ(4u, s_ModifyMotionReceivers.size()) << "adding curves, continuity and silent removals send nothing";
}

TEST(AnimationClip, RangeEventsAndNotices)
{
    ClipScope clip;
    StateWatch watch(clip.clip);
    AnimationEvent event;
    event.time = 3.0F;
    event.functionName = "Late";
    clip->AddRuntimeEvent(event);
    event.time = -1.0F;
    event.functionName = "Early";
    clip->AddRuntimeEvent(event);
    event.time = 3.0F;
    event.functionName = "SameTime";
    clip->AddRuntimeEvent(event);
    ASSERT_EQ(3u, clip->GetEvents().size());
    EXPECT_EQ("Early", clip->GetEvents()[0].functionName);
    EXPECT_EQ("SameTime", clip->GetEvents()[1].functionName) << "before the event of the same time";
    EXPECT_EQ(std::make_pair(-1.0F, 3.0F), clip->GetRange()) << "only events";

    const AnimationCurve ramp = Ramp(0.5F, 7);
    clip->SetCurve("", 23, PPtr<MonoScript>(), "m_Value", &ramp);
    EXPECT_EQ(std::make_pair(-1.0F, 7.0F), clip->GetRange());

    // Adding a curve does not notify, so the cached range stays.
    clip->AddFloatCurve(Ramp(-5, 20), "x", 1, "y");
    EXPECT_EQ(std::make_pair(-1.0F, 7.0F), clip->GetRange());
    (void)watch.Notified();
    clip->EnsureQuaternionContinuity();
    EXPECT_TRUE(watch.Notified());
    EXPECT_EQ(std::make_pair(-1.0F, 7.0F), clip->GetRange()) << "continuity keeps the range";
    clip->ClipWasModified();
    EXPECT_EQ(std::make_pair(-5.0F, 20.0F), clip->GetRange());
    clip->ClearCurves();
    EXPECT_EQ(std::make_pair(-1.0F, 3.0F), clip->GetRange()) << "the events alone";
    EXPECT_TRUE(watch.Notified());
    EXPECT_EQ(clip.clip, watch.state.GetClip());
    EXPECT_EQ(clip->GetRange(), watch.state.GetRange()) << "the state took the clip's range";
}

TEST(AnimationClip, StoredClipsReadExactlyInBothByteOrders)
{
    LogCapture log;
    for (bool big : {false, true})
    {
        const std::string order = big ? "big-endian" : "little-endian";
        {
            ClipScope clip;
            ASSERT_TRUE(ReadAllObjectBytes(*clip.clip, Fixture("empty", big), big)) << order;
            ASSERT_NE(nullptr, clip->GetMuscleClip()) << "a default muscle clip is read";
            EXPECT_EQ(nullptr, clip->GetRuntimeAsset()) << "it has no curves";
            EXPECT_EQ(-1, clip->GetMuscleClip()->m_IndexArray[133]);
            EXPECT_TRUE(clip->GetMuscleClip()->m_KeepOriginalPositionY);
        }
        {
            ClipScope clip;
            ASSERT_TRUE(ReadAllObjectBytes(*clip.clip, Fixture("plain", big), big)) << order;
            EXPECT_STREQ("Walk", clip->GetName());
            EXPECT_EQ(30.0F, clip->GetSampleRate());
            EXPECT_EQ(2, clip->GetWrapMode());
            EXPECT_EQ(Vector3f(1, 2, 3), clip->GetBounds().GetCenter());
            ASSERT_EQ(1u, clip->GetRotationCurves().size());
            const AnimationCurveQuat& rotation = clip->GetRotationCurves()[0].curve;
            EXPECT_EQ("Hips/Spine", clip->GetRotationCurves()[0].path);
            ASSERT_EQ(2, rotation.GetKeyCount());
            EXPECT_EQ(Quaternionf(0, 0.6F, 0, 0.8F), rotation.GetKey(1).value);
            EXPECT_EQ(kInf, rotation.GetKey(0).outSlope.w);
            EXPECT_EQ(0, rotation.GetPreInfinityInternal());
            EXPECT_EQ(1, rotation.GetPostInfinityInternal());
            ASSERT_EQ(1u, clip->GetScaleCurves().size());
            EXPECT_EQ("", clip->GetScaleCurves()[0].path);
            ASSERT_EQ(2u, clip->GetFloatCurves().size());
            EXPECT_EQ("m_Intensity", clip->GetFloatCurves()[0].attribute);
            EXPECT_EQ(108, clip->GetFloatCurves()[0].classID);
            EXPECT_EQ(0, clip->GetFloatCurves()[0].script.GetInstanceID()) << "no script: the null reference";
            EXPECT_EQ(7, clip->GetFloatCurves()[1].script.GetInstanceID());
            ASSERT_EQ(2u, clip->GetEvents().size());
            const AnimationEvent& step = clip->GetEvents()[0];
            EXPECT_EQ("Step", step.functionName);
            EXPECT_EQ("left", step.data);
            EXPECT_EQ(5, step.objectReferenceParameter.GetInstanceID());
            EXPECT_EQ(1.5F, step.floatParameter);
            EXPECT_EQ(7, step.intParameter);
            EXPECT_EQ(1, step.messageOptions);
            EXPECT_EQ(std::make_pair(0.0F, 2.0F), clip->GetRange()) << "a load leaves the range stale";
        }
        {
            ClipScope clip;
            ASSERT_TRUE(ReadAllObjectBytes(*clip.clip, Fixture("compressed", big), big)) << order;
            EXPECT_TRUE(clip->GetCompressionEnabled());
            ASSERT_EQ(2u, clip->GetRotationCurves().size());
            const AnimationCurveQuat& a = clip->GetRotationCurves()[0].curve;
            ASSERT_EQ(3, a.GetKeyCount());
            const float expected[3] = {0.0F, 0.5F, 1.5F};
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_FLOAT_EQ(expected[k], a.GetKey(k).time) << "times start at 0";
                EXPECT_NEAR(1.0F, a.GetKey(k).value.w, 1e-5F);
                EXPECT_NEAR(0.0F, a.GetKey(k).value.x, 0.002F);
            }
            EXPECT_EQ("B", clip->GetRotationCurves()[1].path);
            EXPECT_EQ(1, clip->GetRotationCurves()[1].curve.GetPostInfinityInternal());
        }
        {
            ClipScope clip;
            ASSERT_TRUE(ReadAllObjectBytes(*clip.clip, Fixture("muscle", big), big)) << order;
            EXPECT_TRUE(clip->IsHumanMotion());
            EXPECT_EQ(2048u, clip->GetRuntimeAssetSize());
            gaitrix::animation::ClipMuscleConstant* muscle = clip->GetRuntimeAsset();
            ASSERT_NE(nullptr, muscle);
            EXPECT_EQ(0, muscle->m_IndexArray[7]);
            ASSERT_EQ(1u, muscle->m_ValueArrayDeltaCount);
            EXPECT_EQ(3.0F, muscle->m_ValueArrayDelta[0].m_Stop);
            EXPECT_TRUE(muscle->m_Mirror);
            EXPECT_TRUE(muscle->m_HeightFromFeet);
            EXPECT_FALSE(muscle->m_KeepOriginalPositionY);
            EXPECT_EQ(0x1234u, muscle->m_Clip->m_Binding->m_ValueArray[0].m_ID);
            EXPECT_EQ(1u, muscle->m_Clip->m_StreamedClip.curveCount);
        }
    }
    EXPECT_TRUE(log.Messages().empty()) << (log.Messages().empty() ? "" : log.Messages()[0]);
}

TEST(AnimationClip, OurWriterReproducesTheStoredBytes)
{
    for (const char* name : {"empty", "plain", "muscle"})
    {
        ClipScope clip;
        const std::vector<uint8_t> stored = Fixture(name, false);
        ASSERT_TRUE(ReadAllObjectBytes(*clip.clip, stored, false)) << name;
        EXPECT_EQ(stored, WriteObjectBytes(*clip.clip)) << name;
    }
    {
        // A clip that never had a muscle clip is written with a complete default one.
        ClipScope clip;
        EXPECT_EQ(Fixture("empty", false), WriteObjectBytes(*clip.clip));
        EXPECT_NE(nullptr, clip->GetMuscleClip());
    }
    {
        // Compressed: the rotation curves are packed when written, with one message for the clip.
        ClipScope clip;
        clip->SetName("Packed");
        clip->SetCompressionEnabled(true);
        const char* paths[2] = {"A", "B"};
        const float times[2][3] = {{-0.5F, 0.0F, 1.0F}, {-0.25F, 1.0F, 2.0F}};
        for (int c = 0; c < 2; ++c)
        {
            AnimationCurveQuat curve;
            for (float t : times[c])
                curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
            if (c == 1)
            {
                curve.SetPreInfinityInternal(0);
                curve.SetPostInfinityInternal(1);
            }
            clip->AddRotationCurve(curve, paths[c]);
        }
        LogCapture log;
        EXPECT_EQ(Fixture("compressed", false), WriteObjectBytes(*clip.clip));
        EXPECT_EQ(1, log.Count("Animation Clip Packed contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!"));
        EXPECT_EQ(2u, clip->GetRotationCurves().size()) << "the clip keeps its plain curves";
    }
    {
        const std::vector<uint8_t> identity = Fixture("identity", false);
        EXPECT_EQ((std::vector<uint8_t>{0xFB, 0xF7, 0xDF, 0x7F}), identity);
        PackedQuatVector packed;
        const Quaternionf q(0, 0, 0, 1);
        packed.PackQuats(&q, 1);
        EXPECT_EQ(identity, packed.m_Data);
    }
}

TEST(AnimationClip, OneTypeTreeAndReadingByName)
{
    ClipScope plain, compressed, withMuscle;
    compressed->SetCompressionEnabled(true);
    WriteObjectBytes(*withMuscle.clip);
    ASSERT_NE(nullptr, withMuscle->GetMuscleClip());
    TypeTree a, b, c;
    GenerateTypeTree(*plain.clip, a, kNoTransferInstructionFlags);
    GenerateTypeTree(*compressed.clip, b, kNoTransferInstructionFlags);
    GenerateTypeTree(*withMuscle.clip, c, kNoTransferInstructionFlags);
    std::string ta, tb, tc;
    a.DebugPrint(ta);
    b.DebugPrint(tb);
    c.DebugPrint(tc);
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(ta, tc);
    EXPECT_EQ(nullptr, plain->GetMuscleClip()) << "declaring the tree leaves the clip's blob alone";

    EXPECT_EQ("AnimationClip", std::string(a.m_Type.c_str()));
    EXPECT_EQ(3, a.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : a.m_Children)
        fields.push_back(child.m_Name.c_str());
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_AnimationType", "m_Compressed", "m_RotationCurves", "m_CompressedRotationCurves", "m_PositionCurves",
                                        "m_ScaleCurves", "m_FloatCurves", "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize", "m_MuscleClip", "m_Events"}),
              fields);
    EXPECT_TRUE(FindNode(a, "m_Compressed")->m_MetaFlag & kNotEditableMask);
    EXPECT_TRUE(FindNode(a, "m_Compressed")->m_MetaFlag & kMetaAlignAfter);
    EXPECT_TRUE(FindNode(a, "m_FloatCurves")->m_MetaFlag & kHideInEditorMask);
    TypeTree* muscle = FindNode(a, "m_MuscleClip");
    ASSERT_NE(nullptr, muscle);
    EXPECT_EQ("ClipMuscleConstant", std::string(muscle->m_Type.c_str()));
    EXPECT_TRUE(muscle->m_Children.back().m_MetaFlag & kMetaAlignAfter) << "after m_HeightFromFeet";
    EXPECT_EQ(-1, FindNode(a, "m_RotationCurves")->m_ByteSize);

    // A stored clip whose flag still has its old name reads that flag as m_Compressed.
    TypeTree old = a;
    FindNode(old, "m_Compressed")->m_Name = "m_UseCompression";
    for (bool big : {false, true})
    {
        ClipScope read;
        ASSERT_TRUE(SafeReadObjectBytes(*read.clip, old, Fixture("compressed", big), big));
        EXPECT_TRUE(read->GetCompressionEnabled());
        ASSERT_EQ(2u, read->GetRotationCurves().size());
        EXPECT_FLOAT_EQ(1.5F, read->GetRotationCurves()[0].curve.GetKey(2).time);
        ClipScope readPlain;
        ASSERT_TRUE(SafeReadObjectBytes(*readPlain.clip, a, Fixture("plain", big), big));
        EXPECT_EQ(2u, readPlain->GetEvents().size());
        EXPECT_EQ("Hips/Spine", readPlain->GetRotationCurves()[0].path);
    }
}

TEST(AnimationClip, DamagedClipsGiveClearErrors)
{
    const std::vector<uint8_t> muscle = Fixture("muscle", false);
    const std::vector<uint8_t> compressed = Fixture("compressed", false);
    // Offsets in the "muscle" clip: name "Run" (8), type, flag, 5 empty lists (20), rate, wrap, bounds,
    // size (36), then the muscle clip; its m_IndexArray starts 1072 + 44 (stream: count, 9 words, curve
    // count) + 20 (dense) + 20 (binding) + 24 (floats) bytes in.
    const size_t muscleStart = 8 + 4 + 4 + 20 + 36;
    const size_t streamWords = muscleStart + 1072 + 4;
    const size_t indexStart = muscleStart + 1072 + 44 + 20 + 20 + 24;
    {
        std::vector<uint8_t> bytes = muscle;
        const int32_t bad = 5;
        std::memcpy(&bytes[indexStart + 4 + 7 * 4], &bad, 4);
        LogCapture log;
        ClipScope clip;
        EXPECT_TRUE(ReadAllObjectBytes(*clip.clip, bytes, false));
        EXPECT_EQ(nullptr, clip->GetRuntimeAsset());
        EXPECT_EQ(1, log.Count("Animation clip 'Run' has a damaged muscle clip: a muscle curve index is outside the clip's values"));
    }
    {
        // The terminal frame's time is no longer +infinity.
        std::vector<uint8_t> bytes = muscle;
        const float notInfinite = 9.0F;
        std::memcpy(&bytes[streamWords + 28], &notInfinite, 4);
        LogCapture log;
        ClipScope clip;
        ReadAllObjectBytes(*clip.clip, bytes, false);
        EXPECT_EQ(nullptr, clip->GetRuntimeAsset());
        EXPECT_EQ(1, log.Count("has a damaged muscle clip"));
    }
    {
        // m_IndexArray stored with fewer entries: those are read, the rest keep -1. With more: the surplus
        // is read past and every later field stays in place. A negative count fails the read.
        std::vector<uint8_t> shorter = muscle;
        const int32_t fewer = 8;
        std::memcpy(&shorter[indexStart], &fewer, 4);
        shorter.erase(shorter.begin() + long(indexStart + 4 + 8 * 4), shorter.begin() + long(indexStart + 4 + 134 * 4));
        ClipScope a;
        ASSERT_TRUE(ReadAllObjectBytes(*a.clip, shorter, false));
        ASSERT_NE(nullptr, a->GetRuntimeAsset());
        EXPECT_EQ(0, a->GetRuntimeAsset()->m_IndexArray[7]);
        EXPECT_EQ(-1, a->GetRuntimeAsset()->m_IndexArray[8]);
        EXPECT_EQ(3.0F, a->GetRuntimeAsset()->m_ValueArrayDelta[0].m_Stop);

        std::vector<uint8_t> longer = muscle;
        const int32_t more = 136;
        std::memcpy(&longer[indexStart], &more, 4);
        const uint8_t surplus[8] = {1, 0, 0, 0, 2, 0, 0, 0};
        longer.insert(longer.begin() + long(indexStart + 4 + 134 * 4), surplus, surplus + 8);
        ClipScope b;
        ASSERT_TRUE(ReadAllObjectBytes(*b.clip, longer, false));
        ASSERT_NE(nullptr, b->GetRuntimeAsset());
        EXPECT_EQ(3.0F, b->GetRuntimeAsset()->m_ValueArrayDelta[0].m_Stop) << "later fields in place";
        EXPECT_TRUE(b->GetRuntimeAsset()->m_HeightFromFeet);

        for (int32_t count : {-1, 0x40000000})
        {
            std::vector<uint8_t> bytes = muscle;
            std::memcpy(&bytes[indexStart], &count, 4);
            ClipScope clip;
            EXPECT_FALSE(ReadAllObjectBytes(*clip.clip, bytes, false)) << count;
        }
    }
    {
        // A blob array count beyond the bytes left fails the read without allocating it.
        std::vector<uint8_t> bytes = muscle;
        const int32_t huge = 0x7FFFFFF0;
        std::memcpy(&bytes[muscleStart + 1072], &huge, 4);
        ClipScope clip;
        EXPECT_FALSE(ReadAllObjectBytes(*clip.clip, bytes, false));
    }
    {
        // A packed time vector of 40 bits per item loads as an empty curve with an error.
        // "Packed": name (12), type, flag, empty plain list (4), count (4), then "A" (8), m_NumItems (4),
        // data count (4) and 3 data bytes padded, then m_BitSize.
        std::vector<uint8_t> bytes = compressed;
        const size_t bitSize = 12 + 4 + 4 + 4 + 4 + 8 + 4 + 4 + 4;
        ASSERT_EQ(7, bytes[bitSize]);
        bytes[bitSize] = 40;
        LogCapture log;
        ClipScope clip;
        EXPECT_TRUE(ReadAllObjectBytes(*clip.clip, bytes, false));
        ASSERT_EQ(2u, clip->GetRotationCurves().size());
        EXPECT_EQ(0, clip->GetRotationCurves()[0].curve.GetKeyCount());
        EXPECT_EQ(3, clip->GetRotationCurves()[1].curve.GetKeyCount());
        EXPECT_EQ(1, log.Count("Animation clip 'Packed': the compressed rotation curve 'A' is damaged"));
    }
    {
        // Every truncation of every fixture fails cleanly.
        for (const char* name : {"plain", "compressed", "muscle"})
        {
            const std::vector<uint8_t> stored = Fixture(name, false);
            for (size_t cut = 0; cut < stored.size(); cut += 7)
            {
                ClipScope clip;
                LogCapture quiet;
                EXPECT_FALSE(ReadAllObjectBytes(*clip.clip, std::vector<uint8_t>(stored.begin(), stored.begin() + cut), false)) << name << " cut at " << cut;
            }
        }
    }
}

TEST(AnimationClip, KeysAndEventsThatAreNotFiniteNumbersAreLeftOutAtLoad)
{
    // "Broken": a rotation key at a NaN time and a position key of infinite value on "Arm", and an event
    // at a NaN time, each beside sound ones.
    for (bool big : {false, true})
    {
        LogCapture log;
        ClipScope clip;
        ASSERT_TRUE(ReadAllObjectBytes(*clip.clip, Fixture("nonfinite", big), big)) << big;
        ASSERT_EQ(1u, clip->GetRotationCurves().size());
        ASSERT_EQ(1u, clip->GetPositionCurves().size());
        EXPECT_EQ(2, clip->GetRotationCurves()[0].curve.GetKeyCount());
        EXPECT_EQ(1.0F, clip->GetRotationCurves()[0].curve.GetKey(1).time);
        EXPECT_EQ(2, clip->GetPositionCurves()[0].curve.GetKeyCount());
        EXPECT_EQ(1.0F, clip->GetPositionCurves()[0].curve.GetKey(1).time);
        ASSERT_EQ(1u, clip->GetEvents().size());
        EXPECT_EQ("Land", clip->GetEvents()[0].functionName);
        EXPECT_EQ(1, log.Count("Animation clip 'Broken': 2 keys whose time or value is not a finite number are left out (the first in the curve 'Arm')."));
        EXPECT_EQ(1, log.Count("Animation clip 'Broken': 1 events whose time is not a finite number are left out."));
        clip->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(std::make_pair(0.0F, 1.0F), clip->GetRange());

        // What the clip writes to the transforms it animates is a number throughout.
        Nerin::GameObject* root = CreateGameObject("Root", "Transform", nullptr);
        Nerin::GameObject* arm = CreateGameObject("Arm", "Transform", nullptr);
        arm->QueryTransform()->SetParent(root->QueryTransform());
        for (float time : {0.0F, 0.25F, 0.5F, 0.75F, 1.0F})
        {
            SampleAnimation(*root, *clip.clip, time, 0);
            const Quaternionf q = arm->QueryTransform()->GetLocalRotation();
            const Vector3f p = arm->QueryTransform()->GetLocalPosition();
            for (float v : {q.x, q.y, q.z, q.w, p.x, p.y, p.z})
                EXPECT_TRUE(std::isfinite(v)) << "at " << time;
        }
        EXPECT_EQ(Vector3f(1, 2, 3), arm->QueryTransform()->GetLocalPosition());
        DestroyObjectHighLevel(root);
    }

    // Adding an event at a time that is not a number is refused with an error.
    LogCapture log;
    ClipScope clip;
    clip->SetName("Walk");
    AnimationEvent event;
    event.time = std::nanf("");
    event.functionName = "Step";
    clip->AddRuntimeEvent(event);
    EXPECT_TRUE(clip->GetEvents().empty());
    EXPECT_EQ(1, log.Count("Animation clip 'Walk': the event 'Step' is not added, its time is not a finite number."));
}

TEST(AnimationClip, MutatedFixturesNeverCrash)
{
    // The fuzzer's seeds with bytes overwritten at random (fixed seed), read in both byte orders and then
    // used as loaded clips are; the sanitizers watch.
    uint32_t seed = 73;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    LogCapture quiet;
    for (const char* name : {"plain", "compressed", "muscle", "empty"})
    {
        const std::vector<uint8_t> stored = Fixture(name, false);
        for (int round = 0; round < 150; ++round)
        {
            std::vector<uint8_t> bytes = stored;
            const int edits = 1 + int(next() % 4);
            for (int e = 0; e < edits; ++e)
            {
                const size_t at = next() % bytes.size();
                const uint32_t value = next();
                bytes[at] = uint8_t(value);
                if (value & 0x100 && at + 1 < bytes.size())
                    bytes[at + 1] = uint8_t(value >> 16);
            }
            ClipScope clip;
            if (!ReadObjectBytes(*clip.clip, bytes, (round & 1) != 0))
                continue;
            const std::pair<float, float> range = clip->GetRange();
            for (AnimationClip::QuaternionCurve& r : clip->GetRotationCurves())
                r.curve.Evaluate(range.first + 0.25F);
            for (AnimationClip::FloatCurve& r : clip->GetFloatCurves())
                r.curve.EvaluateClamp(range.second);
            clip->GetRuntimeAsset();
            WriteObjectBytes(*clip.clip);
        }
    }
}
