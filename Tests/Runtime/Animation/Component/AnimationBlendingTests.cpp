// Sampling an Animation component: layered weights, rotation and additive blends, the curve masks when
// other states play, booleans, the generic path for more states than the optimized one takes, rebinding
// after a destroyed target, objects below the animated bones, final poses, and the stored layout of the
// component.

#include <cmath>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Runtime/Animation/Component/AnimationTestScene.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

using namespace animationtest;

namespace
{
class AnimationBlendingTest : public AnimationScene
{
protected:
    // A clip that holds the arm at `p`, as a state playing at `weight` on `layer`.
    AnimationState& Holding(const std::string& name, const Vector3f& p, float weight, int layer = 0, const char* path = "Arm")
    {
        AnimationClip& clip = MakeClip(name, p, p, 1.0F, kWrapModeLoop, path);
        animation->AddClip(clip);
        AnimationState& state = *animation->GetState(name);
        state.SetEnabled(true);
        state.SetWeight(weight);
        state.SetLayer(layer);
        return state;
    }
};
}  // namespace

TEST_F(AnimationBlendingTest, HigherLayersTakeTheirWeightFirst)
{
    const Vector3f x(10, 0, 0), y(0, 10, 0);
    struct Case
    {
        float upperWeight;
        float lowerWeight;
        Vector3f expected;
    };
    const Case cases[] = {
        {1.0F, 1.0F, x},                    // the upper layer alone
        {0.5F, 1.0F, Vector3f(5, 5, 0)},     // half each
        {0.3F, 0.0F, x},                    // a lone state is applied fully
        {0.25F, 0.5F, Vector3f(4, 6, 0)},   // 0.25 and 0.75 x 0.5, over their sum 0.625
    };
    AnimationState& upper = Holding("upper", x, 1.0F, 1);
    AnimationState& lower = Holding("lower", y, 1.0F, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.upperWeight << " over " << c.lowerWeight);
        upper.SetWeight(c.upperWeight);
        lower.SetWeight(c.lowerWeight);
        lower.SetEnabled(c.lowerWeight > 0.0F);
        animation->Sample();
        EXPECT_VECTOR_NEAR(c.expected, ArmPosition(), 1e-5F);
    }
}

TEST_F(AnimationBlendingTest, AStoppedStateDoesNotSplitItsLayer)
{
    // A (layer 2), B (layer 1, stopped), C (layer 1): A alone.
    Holding("A", Vector3f(1, 0, 0), 1.0F, 2);
    Holding("B", Vector3f(0, 1, 0), 1.0F, 1).Stop();
    Holding("C", Vector3f(0, 0, 1), 1.0F, 1);
    animation->Sample();
    EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), ArmPosition(), 1e-6F);
}

TEST_F(AnimationBlendingTest, ALowerLayerWithoutTheCurveLeavesTheUpperWeightWhole)
{
    Holding("upper", Vector3f(4, 0, 0), 0.5F, 1);
    Holding("rootOnly", Vector3f(0, 7, 0), 1.0F, 0, "");
    animation->Sample();
    EXPECT_VECTOR_NEAR(Vector3f(4, 0, 0), ArmPosition(), 1e-6F);
    EXPECT_VECTOR_NEAR(Vector3f(0, 7, 0), root->QueryTransform()->GetLocalPosition(), 1e-6F);
}

TEST_F(AnimationBlendingTest, NearlyOppositeRotationsBlendTheShortWay)
{
    // q1 the identity, q2 a turn of 0.2 rad about z written with all signs flipped: halfway is 0.1 rad.
    AnimationClip& a = MakeClip("a", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AnimationClip& b = MakeClip("b", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    a.AddRotationCurve(Hold(Quaternionf(0, 0, 0, 1), 1.0F), "Arm");
    b.AddRotationCurve(Hold(Quaternionf(0, 0, -std::sin(0.1F), -std::cos(0.1F)), 1.0F), "Arm");
    for (AnimationClip* clip : {&a, &b})
    {
        animation->AddClip(*clip);
        AnimationState& state = *animation->GetState(clip->GetName());
        state.SetEnabled(true);
        state.SetWeight(1.0F);
    }
    animation->Sample();
    const Quaternionf r = arm->QueryTransform()->GetLocalRotation();
    EXPECT_NEAR(0.0F, r.x, 1e-6F);
    EXPECT_NEAR(0.0F, r.y, 1e-6F);
    EXPECT_NEAR(std::sin(0.05F), std::fabs(r.z), 1e-6F);
    EXPECT_NEAR(std::cos(0.05F), std::fabs(r.w), 1e-6F);
    EXPECT_GT(r.z * r.w, 0.0F);
}

TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    Holding("base", Vector3f(1, 1, 1), 1.0F);
    AnimationClip& lift = MakeClip("lift", Vector3f(5, 0, 0), Vector3f(7, 0, 0), 1.0F, kWrapModeClampForever);
    animation->AddClip(lift);
    AnimationState& additive = *animation->GetState("lift");
    additive.SetBlendMode(AnimationState::kAdditive);
    additive.SetEnabled(true);
    additive.SetTime(1.0F);
    struct Case
    {
        float weight;
        Vector3f expected;
    };
    for (const Case& c : {Case{2.0F, Vector3f(3, 1, 1)}, Case{1.0F, Vector3f(3, 1, 1)}, Case{0.5F, Vector3f(2, 1, 1)}})
    {
        SCOPED_TRACE(c.weight);
        additive.SetWeight(c.weight);
        animation->Sample();
        EXPECT_VECTOR_NEAR(c.expected, ArmPosition(), 1e-5F);
    }
}

TEST_F(AnimationBlendingTest, MoreStatesThanTheOptimizedPathTakesBlendTheSame)
{
    // 33 states on one layer: a plain weighted mean. Without the last one, 32 take the optimized path.
    std::vector<AnimationState*> states;
    for (int i = 0; i < 33; ++i)
        states.push_back(&Holding("s" + std::to_string(100 + i), Vector3f(float(i), float(i * i) * 0.01F, 1.0F), 1.0F + 0.03F * float(i)));
    for (int count : {33, 32, 33})
    {
        SCOPED_TRACE(count);
        states[32]->SetEnabled(count == 33);
        Vector3f sum(0, 0, 0);
        float total = 0.0F;
        for (int i = 0; i < count; ++i)
        {
            const float w = 1.0F + 0.03F * float(i);
            sum += Vector3f(float(i), float(i * i) * 0.01F, 1.0F) * w;
            total += w;
        }
        animation->Sample();
        EXPECT_VECTOR_NEAR(sum * (1.0F / total), ArmPosition(), 1e-4F);
        if (count == 32)
        {
            EXPECT_EQ(32, animation->GetActiveStateCount());
        }
    }
}

TEST_F(AnimationBlendingTest, ADestroyedTargetIsUnboundBeforeTheNextWrite)
{
    Holding("a", Vector3f(1, 2, 3), 1.0F);
    animation->Sample();
    ASSERT_EQ(1u, animation->GetBoundCurves().size());
    DestroyObjectHighLevel(arm, true);
    arm = nullptr;
    animation->Sample();
    EXPECT_TRUE(animation->GetBoundCurves().empty());
}

TEST_F(AnimationBlendingTest, ObjectsBelowTheAnimatedBonesSeeThePoseOfTheSameFrame)
{
    // The arm moves along x; a hand held below it, another attached after some frames and a third moved
    // away from it are read in world space after every update, which fills their cached matrices.
    AddClip("walk", Vector3f(0, 0, 0), Vector3f(10, 0, 0), 1.0F, kWrapModeLoop);
    animation->Play("walk", 0);
    auto holdBelow = [](Nerin::GameObject* parent, const char* name) {
        Transform* t = CreateGameObject(name, "Transform", nullptr)->QueryTransform();
        t->SetParent(parent->QueryTransform(), Transform::kNoSetParentOption);
        t->SetLocalPosition(Vector3f(0, 1, 0));
        return t;
    };
    Transform* hand = holdBelow(arm, "Hand");
    Transform* finger = holdBelow(hand->GetGameObjectPtr(), "Finger");
    Transform* late = nullptr;
    auto WorldPosition = [](Transform& t) { return t.GetLocalToWorldMatrix().GetPosition(); };
    Transform* dropped = holdBelow(arm, "Dropped");
    for (int frame = 1; frame <= 12; ++frame)
    {
        if (frame == 6)
            late = holdBelow(arm, "Late");
        if (frame == 8)
            dropped->SetParent(nullptr, Transform::kNoSetParentOption);
        const double t = 0.05 * frame;
        Advance(t);
        const Vector3f armAt(float(10.0 * t), 0, 0);
        EXPECT_VECTOR_NEAR(armAt + Vector3f(0, 1, 0), WorldPosition(*hand), 1e-4F);
        EXPECT_VECTOR_NEAR(armAt + Vector3f(0, 2, 0), WorldPosition(*finger), 1e-4F);
        if (late != nullptr)
            EXPECT_VECTOR_NEAR(armAt + Vector3f(0, 1, 0), WorldPosition(*late), 1e-4F);
        const Vector3f droppedAt = frame < 8 ? armAt + Vector3f(0, 1, 0) : Vector3f(0, 1, 0);
        EXPECT_VECTOR_NEAR(droppedAt, WorldPosition(*dropped), 1e-4F);
        EXPECT_TRUE(finger->GetChangedFlag());
        finger->SetChangedFlag(false);
    }
    DestroyObjectHighLevel(dropped->GetGameObjectPtr(), true);
}

TEST_F(AnimationBlendingTest, AClipEndingThisFrameLeavesItsFinalPose)
{
    AddClip("once", Vector3f(0, 0, 0), Vector3f(2, 4, 6), 1.0F, kWrapModeOnce);
    animation->Play("once", 0);
    Advance(0.5);
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), ArmPosition(), 1e-5F);
    Advance(1.5);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_VECTOR_NEAR(Vector3f(2, 4, 6), ArmPosition(), 1e-5F);
    AnimationState& state = *animation->GetState("once");
    EXPECT_EQ(0.0F, state.GetWeight());
    EXPECT_EQ(0.0F, state.GetWrappedTime());
}

// A clip that stops in a frame in which another state is still at a small weight (as one fading in is)
// is sampled once more at its end with the weight 0.0001001: its final pose keeps that share of the
// blend. With the other at three times that, the stopped clip's end takes a quarter.
TEST_F(AnimationBlendingTest, AClipStoppingWhileAnotherFadesInKeepsItsFinalSamplesShare)
{
    AddClip("once", Vector3f(0, 0, 0), Vector3f(8, 0, 0), 1.0F, kWrapModeOnce);
    AnimationState& other = Holding("other", Vector3f(0, 4, 0), 1.0F, 1);
    animation->Play("once", 0);
    other.SetWeight(3.0F * 0.0001001F);
    other.SetEnabled(true);
    Advance(0.5);
    Advance(1.5);
    EXPECT_FALSE(animation->GetState("once")->GetEnabled());
    EXPECT_VECTOR_NEAR(Vector3f(2, 3, 0), ArmPosition(), 1e-3F);
    // The next frame samples the other state alone.
    Advance(1.6);
    EXPECT_VECTOR_NEAR(Vector3f(0, 4, 0), ArmPosition(), 1e-5F);
}

TEST_F(AnimationBlendingTest, MixingTransformsLimitWhatAStateWrites)
{
    AnimationClip& clip = MakeClip("both", Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1.0F, kWrapModeLoop);
    clip.AddPositionCurve(Line(Vector3f(5, 5, 5), Vector3f(5, 5, 5), 1.0F), "");
    animation->AddClip(clip);
    AnimationState& state = *animation->GetState("both");
    state.SetEnabled(true);
    state.SetWeight(1.0F);
    state.AddMixingTransform(*arm->QueryTransform(), false);
    animation->Sample();
    EXPECT_VECTOR_NEAR(Vector3f(1, 1, 1), ArmPosition(), 1e-6F);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), root->QueryTransform()->GetLocalPosition(), 1e-6F);
    // Recursive from the root: both.
    state.AddMixingTransform(*root->QueryTransform(), true);
    animation->Sample();
    EXPECT_VECTOR_NEAR(Vector3f(5, 5, 5), root->QueryTransform()->GetLocalPosition(), 1e-6F);
    LogCapture log;
    Transform* stranger = CreateGameObject("Stranger", "Transform", nullptr)->QueryTransform();
    state.RemoveMixingTransform(*stranger);
    EXPECT_TRUE(log.Contains("RemoveMixingTransform couldn't find transform 'Stranger' in a list of mixing transforms."));
    DestroyObjectHighLevel(stranger->GetGameObjectPtr(), true);
}

TEST_F(AnimationBlendingTest, AnotherStatePlayingInsteadRebuildsTheCurveMasks)
{
    // "a" moves the root alone, "b" the arm and the root: after Play("b") one state plays as before, but
    // another one, and the arm is now driven.
    AnimationClip& a = MakeClip("a", Vector3f(1, 0, 0), Vector3f(1, 0, 0), 1.0F, kWrapModeLoop, "");
    AnimationClip& b = MakeClip("b", Vector3f(0, 2, 0), Vector3f(0, 2, 0), 1.0F, kWrapModeLoop);
    b.AddPositionCurve(Line(Vector3f(0, 0, 3), Vector3f(0, 0, 3), 1.0F), "");
    b.ClipWasModified();
    animation->AddClip(a);
    animation->AddClip(b);
    ASSERT_TRUE(animation->Play("a", Animation::kStopSameLayer));
    animation->Sample();
    EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), root->QueryTransform()->GetLocalPosition(), 1e-6F);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), ArmPosition(), 1e-6F);
    ASSERT_TRUE(animation->Play("b", Animation::kStopSameLayer));
    animation->Sample();
    EXPECT_EQ(1, animation->GetActiveStateCount());
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 3), root->QueryTransform()->GetLocalPosition(), 1e-6F);
    EXPECT_VECTOR_NEAR(Vector3f(0, 2, 0), ArmPosition(), 1e-6F);
}

TEST_F(AnimationBlendingTest, ABlendedBooleanIsTrueBeyondAThousandthEitherWay)
{
    // The arm renderer's shadow flag through a float curve, one state holding each value.
    auto* renderer = static_cast<Renderer*>(AddComponent(*arm, "MeshRenderer", nullptr));
    ASSERT_NE(nullptr, renderer);
    renderer->m_CastShadows = false;
    const struct
    {
        const char* name;
        float value;
        bool expected;
    } cases[] = {{"below", -0.002F, true}, {"just below", -0.0005F, false}, {"above", 0.002F, true}, {"just above", 0.0005F, false}};
    for (const auto& c : cases)
    {
        AnimationCurve hold;
        hold.AddKey(KeyframeTpl<float>(0.0F, c.value));
        hold.AddKey(KeyframeTpl<float>(1.0F, c.value));
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(c.name);
        clip->SetAnimationType(AnimationClip::kLegacyAnimationType);
        clip->SetWrapMode(kWrapModeLoop);
        clip->AddFloatCurve(hold, "Arm", ClassID(MeshRenderer), "m_CastShadows");
        clip->ClipWasModified();
        clips.push_back(clip);
        animation->AddClip(*clip);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(animation->Play(c.name, Animation::kStopSameLayer));
        animation->Sample();
        EXPECT_EQ(c.expected, renderer->m_CastShadows);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The stored layout.

namespace
{
// Behaviour part, then the component's own fields; references as (instance ID, 0).
Bytes StoredAnimation(bool big, int gameObject, int defaultClip, const std::vector<int>& clipIDs, bool oldCulling)
{
    Bytes b(big);
    b.I32(gameObject).I32(0).U8(1).Align();
    b.I32(defaultClip).I32(0);
    b.I32(int32_t(clipIDs.size()));
    for (int id : clipIDs)
        b.I32(id).I32(0);
    b.I32(2);           // m_WrapMode
    b.U8(0).U8(1);      // m_PlayAutomatically, m_AnimatePhysics
    b.Align();
    if (oldCulling)
        b.U8(1);        // m_AnimateOnlyIfVisible
    else
        b.I32(3);       // m_CullingType
    for (float f : {1.0F, 2.0F, 3.0F, 0.5F, 0.25F, 4.0F})
        b.F32(f);
    return b;
}
}  // namespace

TEST_F(AnimationBlendingTest, StoredLayoutMatchesHandWrittenBytes)
{
    AnimationClip& a = MakeClip("a", Vector3f::zero, Vector3f::zero);
    AnimationClip& b = MakeClip("b", Vector3f::zero, Vector3f::zero);
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "swapped" : "native");
        Nerin::GameObject* go = CreateGameObject("Stored", "Transform", "Animation", nullptr);
        Animation& stored = *go->QueryComponent<Animation>();
        const Bytes bytes = StoredAnimation(big, go->GetInstanceID(), b.GetInstanceID(), {a.GetInstanceID(), b.GetInstanceID()}, false);
        ASSERT_TRUE(ReadAllObjectBytes(stored, bytes.data(), big));
        EXPECT_EQ(&b, stored.GetClip());
        ASSERT_EQ(2, stored.GetClipCount());
        EXPECT_EQ(&a, static_cast<AnimationClip*>(stored.GetClips()[0]));
        EXPECT_EQ(2, stored.GetWrapMode());
        EXPECT_FALSE(stored.GetPlayAutomatically());
        EXPECT_TRUE(stored.GetAnimatePhysics());
        EXPECT_EQ(3, stored.GetCullingType());
        EXPECT_EQ(AABB(Vector3f(1, 2, 3), Vector3f(0.5F, 0.25F, 4.0F)), stored.GetUserAABB());
        if (!big)
        {
            EXPECT_EQ(bytes.data(), WriteObjectBytes(stored));
        }
        DestroyObjectHighLevel(go, true);
    }
}

TEST_F(AnimationBlendingTest, VersionTwoDataReadsItsVisibilityFlagAsACullingType)
{
    Nerin::GameObject* go = CreateGameObject("Old", "Transform", "Animation", nullptr);
    Animation& old = *go->QueryComponent<Animation>();
    TypeTree tree;
    GenerateTypeTree(old, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(3, tree.m_Version);
    tree.m_Version = 2;
    bool renamed = false;
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_CullingType")
        {
            child.m_Name = "m_AnimateOnlyIfVisible";
            child.m_Type = "bool";
            child.m_ByteSize = 1;
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    const Bytes bytes = StoredAnimation(false, go->GetInstanceID(), 0, {}, true);
    ASSERT_TRUE(SafeReadObjectBytes(old, tree, bytes.data()));
    EXPECT_EQ(Animation::kCulling_BasedOnRenderers, old.GetCullingType());
    EXPECT_EQ(AABB(Vector3f(1, 2, 3), Vector3f(0.5F, 0.25F, 4.0F)), old.GetUserAABB());
    DestroyObjectHighLevel(go, true);
}
