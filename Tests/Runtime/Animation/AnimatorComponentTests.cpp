// The Animator component: its stored layout against hand-written bytes in both byte orders, a safe read
// of data without its last three fields, its defaults, and the neutral answers of an unbound animator.
//
// Sections:
//   The stored component
//   Binding to a rig
//   Parameters

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

// ---- The stored component

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));

// Behaviour part (game object reference, enabled byte, aligned), then the two references as (instance
// ID, 0), the culling mode and the two flags back to back: 34 bytes.
std::vector<uint8_t> StoredAnimator(bool big, int gameObject, int avatar, int controller, int culling, bool rootMotion, bool physics)
{
    ByteTable t;
    t.big = big;
    t.At(0, uint32_t(gameObject), 4).At(8, 1, 1);
    t.At(12, uint32_t(avatar), 4).At(20, uint32_t(controller), 4);
    t.At(28, uint32_t(culling), 4).At(32, rootMotion ? 1 : 0, 1).At(33, physics ? 1 : 0, 1);
    return t.Size(34).out;
}

struct Scene
{
    Nerin::GameObject* go = CreateGameObject("Animated", "Transform", "Animator", nullptr);
    Animator& animator = *go->QueryComponent<Animator>();
    ~Scene() { DestroyObjectHighLevel(go, true); }
};
}

TEST(AnimatorComponent, StoredLayoutMatchesHandWrittenBytes)
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "swapped" : "native");
        Scene scene;
        const std::vector<uint8_t> bytes =
            StoredAnimator(big, scene.go->GetInstanceID(), avatar->GetInstanceID(), controller->GetInstanceID(), 0, false, true);
        ASSERT_TRUE(ReadAllObjectBytes(scene.animator, bytes, big));
        EXPECT_EQ(avatar, scene.animator.GetAvatar());
        EXPECT_EQ(controller, scene.animator.GetAnimatorController());
        EXPECT_EQ(0, scene.animator.GetCullingMode());
        EXPECT_FALSE(scene.animator.GetApplyRootMotion());
        EXPECT_TRUE(scene.animator.GetAnimatePhysics());
        EXPECT_TRUE(scene.animator.IsValid());
        if (!big)
        {
            EXPECT_EQ(bytes, WriteObjectBytes(scene.animator));
        }
    }
    DestroySingleObject(controller);
    DestroySingleObject(avatar);
}

// Data written before the culling mode and the two flags existed keeps the defaults 1, true and false.
TEST(AnimatorComponent, SafeReadWithoutTheLastThreeFieldsKeepsTheDefaults)
{
    Scene scene;
    TypeTree tree;
    GenerateTypeTree(scene.animator, tree, kNoTransferInstructionFlags);
    const size_t before = tree.m_Children.size();
    tree.m_Children.erase(std::remove_if(tree.m_Children.begin(), tree.m_Children.end(),
                                         [](const TypeTree& child) {
                                             return child.m_Name == "m_CullingMode" || child.m_Name == "m_ApplyRootMotion" ||
                                                    child.m_Name == "m_AnimatePhysics";
                                         }),
                          tree.m_Children.end());
    ASSERT_EQ(before - 3, tree.m_Children.size());
    std::vector<uint8_t> bytes = StoredAnimator(false, scene.go->GetInstanceID(), 0, 0, 0, false, true);
    bytes.resize(28);
    ASSERT_TRUE(SafeReadObjectBytes(scene.animator, tree, bytes));
    EXPECT_EQ(1, scene.animator.GetCullingMode());
    EXPECT_TRUE(scene.animator.GetApplyRootMotion());
    EXPECT_FALSE(scene.animator.GetAnimatePhysics());
    EXPECT_EQ(nullptr, scene.animator.GetAvatar());
}

TEST(AnimatorComponent, ResetRestoresTheDefaults)
{
    Scene scene;
    ASSERT_TRUE(ReadAllObjectBytes(scene.animator, StoredAnimator(false, scene.go->GetInstanceID(), 0, 0, 0, false, true), false));
    scene.animator.Reset();
    EXPECT_EQ(1, scene.animator.GetCullingMode());
    EXPECT_TRUE(scene.animator.GetApplyRootMotion());
    EXPECT_FALSE(scene.animator.GetAnimatePhysics());
}

// Without avatar and controller the animator is not valid and answers neutral values; only animator
// controllers are taken as runtime controllers.
TEST(AnimatorComponent, UnboundAnimatorAnswersNeutralValues)
{
    Scene scene;
    Animator& a = scene.animator;
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.IsAvatarInitialize());
    EXPECT_FALSE(a.IsInitialize());
    EXPECT_FALSE(a.IsHuman());
    EXPECT_EQ(1.0F, a.GetHumanScale());
    EXPECT_EQ(0, a.GetBoneCount());
    EXPECT_EQ(nullptr, a.GetBone(0));
    EXPECT_EQ(1.0F, a.GetSpeed());
    EXPECT_EQ(Animator::kRecorderNormal, a.GetRecorderMode());
    EXPECT_EQ(-1, a.GetRecorder().GetFrameCount());

    RuntimeAnimatorController* plain = CreateObjectFromCode<RuntimeAnimatorController>();
    a.SetRuntimeAnimatorController(plain);
    EXPECT_EQ(nullptr, a.GetAnimatorController());
    a.SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(nullptr, a.GetAnimatorController());
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    a.SetRuntimeAnimatorController(controller);
    EXPECT_EQ(controller, a.GetRuntimeAnimatorController());
    EXPECT_FALSE(a.IsValid());
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    a.SetAvatar(avatar);
    EXPECT_TRUE(a.IsValid());
    a.SetAvatar(nullptr);
    a.SetAnimatorController(nullptr);
    DestroySingleObject(avatar);
    DestroySingleObject(controller);
    DestroySingleObject(plain);
}

TEST(AnimatorComponent, WarningsFollowTheLogWarningsFlag)
{
    Scene scene;
    LogCapture log(LogCapture::kConsoleEntries);
    scene.animator.WarningStringIfLoggingActive("first warning");
    scene.animator.SetLogWarnings(false);
    scene.animator.WarningStringIfLoggingActive("second warning");
    EXPECT_EQ(1, log.Count("first warning"));
    EXPECT_EQ(0, log.Count("second warning"));
    EXPECT_EQ(scene.animator.GetInstanceID(), log.Find("first warning").instanceID);
}

// ---- Binding to a rig

namespace
{
// "Root" with the animator, "A" below it, "B" below A and "C" beside A.
struct Rig
{
    Nerin::GameObject* root = CreateGameObject("Root", "Transform", "Animator", nullptr);
    Nerin::GameObject* a = CreateGameObject("A", "Transform", nullptr);
    Nerin::GameObject* b = CreateGameObject("B", "Transform", nullptr);
    Nerin::GameObject* c = CreateGameObject("C", "Transform", nullptr);
    Animator& animator = *root->QueryComponent<Animator>();
    Rig()
    {
        a->QueryTransform()->SetParent(root->QueryTransform());
        b->QueryTransform()->SetParent(a->QueryTransform());
        c->QueryTransform()->SetParent(root->QueryTransform());
    }
    ~Rig() { DestroyObjectHighLevel(root, true); }
};

// A generic avatar over a hierarchy of the given names (its own objects are gone afterwards).
Avatar* AvatarOver(const char* a, const char* b, const char* c)
{
    Nerin::GameObject* root = CreateGameObject("Model", "Transform", nullptr);
    for (const char* name : {a, c})
        CreateGameObject(name, "Transform", nullptr)->QueryTransform()->SetParent(root->QueryTransform());
    Nerin::GameObject* below = CreateGameObject(b, "Transform", nullptr);
    below->QueryTransform()->SetParent(root->QueryTransform()->GetChild(0));
    Avatar* avatar = AvatarBuilder::BuildGenericAvatar(*root, "");
    DestroyObjectHighLevel(root, true);
    return avatar;
}
}

// Each skeleton node finds its transform by name below the animator; a renamed one is logged once per
// binding and left out, the others still bind.
TEST(AnimatorBinding, SkeletonNodesFindTheirTransformsByName)
{
    Rig rig;
    Avatar* avatar = AvatarOver("A", "B", "C");
    ASSERT_TRUE(avatar->IsValid());
    rig.animator.SetAvatar(avatar);
    EXPECT_TRUE(rig.animator.IsAvatarInitialize());
    EXPECT_FALSE(rig.animator.IsInitialize());
    ASSERT_EQ(4, rig.animator.GetBoneCount());
    EXPECT_EQ(rig.root->QueryTransform(), rig.animator.GetBone(0));
    EXPECT_EQ(rig.a->QueryTransform(), rig.animator.GetBone(1));
    EXPECT_EQ(rig.b->QueryTransform(), rig.animator.GetBone(2));
    EXPECT_EQ(rig.c->QueryTransform(), rig.animator.GetBone(3));
    EXPECT_TRUE(rig.animator.IsControlled(*rig.b->QueryTransform()));
    EXPECT_FALSE(rig.animator.IsHuman());

    rig.b->SetName("Renamed");
    LogCapture log(LogCapture::kConsoleEntries);
    rig.animator.CreateObject();
    EXPECT_EQ(1, log.Count("[gaitrix]: BindSkeleton: cannot find Transform 'B'"));
    EXPECT_EQ(0, log.Find("[gaitrix]: BindSkeleton: cannot find Transform 'B'").instanceID);
    ASSERT_EQ(3, rig.animator.GetBoneCount());
    EXPECT_EQ(3, rig.animator.GetBoneNode(2));
    EXPECT_FALSE(rig.animator.IsControlled(*rig.b->QueryTransform()));
    EXPECT_TRUE(rig.animator.IsAvatarInitialize());
    rig.animator.SetAvatar(nullptr);
    DestroySingleObject(avatar);
}

// A damaged level can wake the animator while its transform still lists a child that did not load and one
// whose game object did not: both are passed over, and the nodes of the intact children still bind; an
// avatar built from such a hierarchy leaves them out.
TEST(AnimatorBinding, ChildrenWithoutObjectOrGameObjectArePassedOver)
{
    Rig rig;
    Avatar* avatar = AvatarOver("A", "B", "C");
    ASSERT_TRUE(avatar->IsValid());
    Transform* orphan = CreateObjectFromCode<Transform>();
    Transform::TransformComList& children = rig.root->QueryTransform()->GetChildrenInternal();
    children.insert(children.begin(), ImmediatePtr<Transform>(orphan));
    children.insert(children.begin(), ImmediatePtr<Transform>(nullptr));
    rig.animator.SetAvatar(avatar);
    ASSERT_EQ(4, rig.animator.GetBoneCount());
    EXPECT_EQ(rig.a->QueryTransform(), rig.animator.GetBone(1));
    EXPECT_EQ(rig.b->QueryTransform(), rig.animator.GetBone(2));
    EXPECT_EQ(rig.c->QueryTransform(), rig.animator.GetBone(3));

    // A script building an avatar from such a hierarchy gets the skeleton of the intact transforms.
    Avatar* built = AvatarBuilder::BuildGenericAvatar(*rig.root, "");
    ASSERT_TRUE(built->IsValid());
    rig.animator.SetAvatar(built);
    EXPECT_EQ(4, rig.animator.GetBoneCount());

    children.erase(children.begin(), children.begin() + 2);
    DestroySingleObject(orphan);
    rig.animator.SetAvatar(nullptr);
    DestroySingleObject(built);
    DestroySingleObject(avatar);
}

// A node whose ID the table of strings lacks fails the whole skeleton binding, with only the error.
TEST(AnimatorBinding, NodeMissingFromTheTableOfStringsFailsTheBinding)
{
    Rig rig;
    Avatar* source = AvatarOver("A", "B", "C");
    TOSVector partial = source->GetTOS();
    partial.erase(gaitrix::processCRC32("B"));
    Avatar* damaged = CreateObjectFromCode<Avatar>();
    damaged->SetAsset(source->GetAsset(), partial);
    LogCapture log(LogCapture::kConsoleEntries);
    rig.animator.SetAvatar(damaged);
    EXPECT_EQ(1, log.Count("Binding Skeleton to Avatar failed"));
    EXPECT_EQ(rig.animator.GetInstanceID(), log.Find("Binding Skeleton to Avatar failed").instanceID);
    EXPECT_EQ(0, log.Count("cannot find Transform"));
    EXPECT_EQ(0, rig.animator.GetBoneCount());
    EXPECT_FALSE(rig.animator.IsAvatarInitialize());
    rig.animator.SetAvatar(nullptr);
    DestroySingleObject(damaged);
    DestroySingleObject(source);
}

// The avatar's change message releases the animator; binding again sees the new constant. The root's
// rotation change reaches the avatar memory, a scale change does not.
TEST(AnimatorBinding, AvatarChangeReleasesAndTransformChangesReachTheRoot)
{
    Rig rig;
    Avatar* avatar = AvatarOver("A", "B", "C");
    rig.animator.SetAvatar(avatar);
    ASSERT_TRUE(rig.animator.IsAvatarInitialize());
    Transform& root = *rig.root->QueryTransform();
    // Through the transform's own message.
    root.SetRotation(Quaternionf(0.0F, 0.6F, 0.0F, 0.8F));
    EXPECT_FLOAT_EQ(0.6F, rig.animator.GetAvatarMemory()->m_AvatarX.q.y);
    // The fields changed behind the messages' back: each mask bit copies its part only.
    *root.GetLocalRotationField() = Quaternionf(0.0F, 0.0F, 0.6F, 0.8F);
    *root.GetLocalPositionField() = Vector3f(5, 0, 0);
    rig.animator.TransformChanged(8);
    EXPECT_FLOAT_EQ(0.6F, rig.animator.GetAvatarMemory()->m_AvatarX.q.y);
    EXPECT_FLOAT_EQ(0.0F, rig.animator.GetAvatarMemory()->m_AvatarX.t.x);
    rig.animator.TransformChanged(2);
    EXPECT_FLOAT_EQ(0.6F, rig.animator.GetAvatarMemory()->m_AvatarX.q.z);
    EXPECT_FLOAT_EQ(0.0F, rig.animator.GetAvatarMemory()->m_AvatarX.t.x);
    rig.animator.TransformChanged(1);
    EXPECT_FLOAT_EQ(5.0F, rig.animator.GetAvatarMemory()->m_AvatarX.t.x);

    avatar->SetAsset(avatar->GetAsset(), avatar->GetTOS());
    EXPECT_FALSE(rig.animator.IsAvatarInitialize());
    EXPECT_FALSE(rig.animator.Prepare());
    EXPECT_TRUE(rig.animator.IsAvatarInitialize());
    // Destroying the avatar releases the animator too.
    DestroySingleObject(avatar);
    EXPECT_FALSE(rig.animator.IsAvatarInitialize());
}

// A layer's mask for one skeleton: the root by path ID 0 only in first place, other elements by their
// node, dropped for no node or node 0; a mask covering every node at full weight is no mask.
TEST(AnimatorBinding, LayerMasksForTheAvatarSkeleton)
{
    Avatar* avatar = AvatarOver("A", "B", "C");
    const gaitrix::skeleton::Skeleton& skeleton = *avatar->GetAsset()->m_Skeleton;
    const uint32_t a = gaitrix::processCRC32("A"), b = gaitrix::processCRC32("B"), c = gaitrix::processCRC32("C");
    const uint32_t root = skeleton.m_ID[0];
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, float>> elements;
        std::vector<std::pair<uint32_t, float>> expected;
    } kCases[] = {
        {"root by path 0, then nodes", {{0, 0.5F}, {b, 0.25F}, {a, 1.0F}}, {{0, 0.5F}, {2, 0.25F}, {1, 1.0F}}},
        {"path 0 later names no node", {{a, 1.0F}, {0, 1.0F}}, {{1, 1.0F}}},
        {"the root's own ID is dropped", {{root, 1.0F}, {c, 0.5F}}, {{3, 0.5F}}},
        {"an unknown path is dropped", {{gaitrix::processCRC32("Ghost"), 1.0F}, {c, 1.0F}}, {{3, 1.0F}}},
        {"every node at full weight is no mask", {{0, 1.0F}, {a, 1.0F}, {b, 2.0F}, {c, 1.0F}}, {}},
        {"every node, one below full weight", {{0, 1.0F}, {a, 1.0F}, {b, 0.5F}, {c, 1.0F}}, {{0, 1.0F}, {1, 1.0F}, {2, 0.5F}, {3, 1.0F}}},
        {"nothing kept", {{gaitrix::processCRC32("Ghost"), 1.0F}}, {}},
        {"empty", {}, {}},
    };
    for (const Case& k : kCases)
    {
        std::vector<gaitrix::skeleton::SkeletonMaskElement> elements;
        for (const auto& [id, weight] : k.elements)
        {
            gaitrix::skeleton::SkeletonMaskElement e;
            e.m_Index = id;
            e.m_Weight = weight;
            elements.push_back(e);
        }
        gaitrix::skeleton::SkeletonMask mask;
        mask.m_Count = uint32_t(elements.size());
        mask.m_Data = elements.empty() ? nullptr : elements.data();
        std::vector<gaitrix::skeleton::SkeletonMaskElement> kept(3);
        BuildLayerSkeletonMask(mask, skeleton, kept);
        ASSERT_EQ(k.expected.size(), kept.size()) << k.what;
        for (size_t i = 0; i < kept.size(); ++i)
        {
            EXPECT_EQ(k.expected[i].first, kept[i].m_Index) << k.what;
            EXPECT_EQ(k.expected[i].second, kept[i].m_Weight) << k.what;
        }
    }
    DestroySingleObject(avatar);
}

// Bound to the stored controller of avatar_layout_bytes.py (one layer masked to "Hips", defaults int 3 and
// float 0.5, one clip reference that cannot be loaded): the layer mask for this avatar, the parameters'
// defaults and the controller memory inside the one compact block; the controller's change message
// releases the animator, which binds again with fresh values.
TEST(AnimatorBinding, ControllerBindingAndRebindingWithFreshParameters)
{
    Rig rig;
    rig.a->SetName("Hips");
    Avatar* avatar = AvatarBuilder::BuildGenericAvatar(*rig.root, "");
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    ASSERT_TRUE(ReadAllObjectBytes(*controller, avatartest::Fixture("controller"), false));
    controller->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, controller->GetAsset());

    LogCapture log;
    rig.animator.SetAvatar(avatar);
    rig.animator.SetAnimatorController(controller);
    ASSERT_TRUE(rig.animator.IsInitialize());
    EXPECT_EQ(0, log.Count("Animatorcontroller failed to load AnimationClip")) << "an unloadable reference passes silently";

    const gaitrix::animation::ControllerMemory& kept = *rig.animator.GetControllerMemory();
    ASSERT_EQ(1u, kept.m_HumanLayerCount);
    const gaitrix::skeleton::SkeletonMask* mask = kept.m_LayerSkeletonMask[0].Get();
    ASSERT_NE(nullptr, mask);
    ASSERT_EQ(1u, mask->m_Count);
    EXPECT_EQ(1u, mask->m_Data[0].m_Index);
    EXPECT_EQ(1.0F, mask->m_Data[0].m_Weight);
    EXPECT_EQ(1u, rig.animator.GetLayerClipCount(0)) << "the walk stops at the end of the clip list";
    EXPECT_EQ(nullptr, rig.animator.GetAnimationSet()->m_ClipConstant[0][0].m_Clip);

    const uint8_t* block = reinterpret_cast<const uint8_t*>(rig.animator.GetAvatarMemory());
    const uint32_t size = rig.animator.GetAvatarMemorySize();
    ASSERT_GT(size, 0u);
    const gaitrix::animation::ControllerMemory* inside = rig.animator.GetAvatarMemory()->m_ControllerMemory.Get();
    EXPECT_NE(&kept, inside);
    EXPECT_TRUE(reinterpret_cast<const uint8_t*>(inside) > block && reinterpret_cast<const uint8_t*>(inside) < block + size);
    gaitrix::ValueArray& values = *const_cast<gaitrix::animation::ControllerMemory*>(inside)->m_Values;
    EXPECT_TRUE(reinterpret_cast<const uint8_t*>(&values) > block && reinterpret_cast<const uint8_t*>(&values) < block + size);
    ASSERT_EQ(1u, values.m_IntCount);
    EXPECT_EQ(3, values.m_IntValues[0]);
    EXPECT_EQ(0.5F, values.m_FloatValues[0]);
    values.m_IntValues[0] = 7;

    controller->GetObjectUsers().SendMessage(kDidModifyAnimatorController);
    EXPECT_FALSE(rig.animator.IsAvatarInitialize());
    EXPECT_TRUE(rig.animator.Prepare());
    EXPECT_EQ(3, rig.animator.GetAvatarMemory()->m_ControllerMemory->m_Values->m_IntValues[0]);

    // A clip without a runtime asset is named once per binding through the log-warnings flag; its slot
    // stays empty.
    AnimationClip* walk = CreateObjectFromCode<AnimationClip>();
    walk->SetName("Walk");
    controller->GetAnimationClips()[0] = walk;
    LogCapture entries(LogCapture::kConsoleEntries);
    rig.animator.CreateObject();
    EXPECT_EQ(1, entries.Count("Animatorcontroller failed to load AnimationClip Walk"));
    EXPECT_EQ(rig.animator.GetInstanceID(), entries.Find("Animatorcontroller failed to load AnimationClip Walk").instanceID);
    EXPECT_EQ(nullptr, rig.animator.GetAnimationSet()->m_ClipConstant[0][0].m_Clip);
    EXPECT_TRUE(rig.animator.IsInitialize());
    rig.animator.SetLogWarnings(false);
    rig.animator.CreateObject();
    EXPECT_EQ(1, entries.Count("Animatorcontroller failed to load AnimationClip Walk"));

    rig.animator.SetAnimatorController(nullptr);
    EXPECT_TRUE(rig.animator.IsAvatarInitialize());
    EXPECT_FALSE(rig.animator.IsInitialize());
    DestroySingleObject(controller);
    DestroySingleObject(walk);
    rig.animator.SetAvatar(nullptr);
    DestroySingleObject(avatar);
}

// ---- Parameters

namespace
{
// An animator bound to the stored controller (parameters "Speed" float, "Count" int 3, "Jump" bool; one
// layer "Base Layer" over "Locomotion" and "Idle").
struct BoundRig
{
    Rig rig;
    Avatar* avatar = nullptr;
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    Animator& animator = rig.animator;
    bool ok = false;
    BoundRig()
    {
        avatar = AvatarBuilder::BuildGenericAvatar(*rig.root, "");
        if (!ReadAllObjectBytes(*controller, avatartest::Fixture("controller"), false))
            return;
        controller->AwakeFromLoad(kDidLoadFromDisk);
        // No renderer below: culling by renderers would leave the animator unwritten.
        animator.SetCullingMode(Animator::kCullingAlwaysAnimate);
        animator.SetAvatar(avatar);
        animator.SetAnimatorController(controller);
        ok = animator.IsInitialize();
    }
    ~BoundRig()
    {
        animator.SetAnimatorController(nullptr);
        animator.SetAvatar(nullptr);
        DestroySingleObject(controller);
        DestroySingleObject(avatar);
    }
};

uint32_t Id(const char* name) { return gaitrix::processCRC32(name); }
}

// Results 0 to 3 of sets and gets by type, with what each leaves; unbound answers 3 and neutral values.
TEST(AnimatorParameters, SetAndGetByTypeWithTheirResults)
{
    Rig unbound;
    float f = 7.0F;
    EXPECT_EQ(Animator::kAnimatorNotInitialized, unbound.animator.SetFloat(Id("Speed"), 1.0F));
    EXPECT_EQ(Animator::kAnimatorNotInitialized, unbound.animator.GetFloat(Id("Speed"), f));
    EXPECT_EQ(0.0F, f);
    EXPECT_FALSE(unbound.animator.HasParameter(Id("Speed")));

    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    EXPECT_TRUE(a.HasParameter(Id("Count")));
    int count = 0;
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetInteger(Id("Count"), count));
    EXPECT_EQ(3, count) << "the controller's default";
    EXPECT_EQ(Animator::kParameterMismatchFailure, a.SetFloat(Id("Count"), 9.0F));
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetInteger(Id("Count"), count));
    EXPECT_EQ(3, count) << "a set of another type changes nothing";
    EXPECT_EQ(Animator::kParameterMismatchFailure, a.GetFloat(Id("Count"), f));
    EXPECT_EQ(0.0F, f);
    EXPECT_EQ(Animator::kParameterMatchesType, a.SetInteger(Id("Count"), -4));
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetInteger(Id("Count"), count));
    EXPECT_EQ(-4, count);
    EXPECT_EQ(Animator::kParameterDoesNotExist, a.SetBool(Id("Nope"), true));
    bool jump = true;
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetBool(Id("Jump"), jump));
    EXPECT_FALSE(jump);
    EXPECT_EQ(Animator::kParameterMatchesType, a.SetBool(Id("Jump"), true));
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetBool(Id("Jump"), jump));
    EXPECT_TRUE(jump);
    EXPECT_EQ(Animator::kParameterMismatchFailure, a.SetVector(Id("Speed"), Vector3f(1, 2, 3)));
    Quaternionf q(1, 2, 3, 4);
    EXPECT_EQ(Animator::kParameterMismatchFailure, a.GetQuaternion(Id("Speed"), q));
    EXPECT_EQ(1.0F, q.w);
    EXPECT_EQ(0.0F, q.x);
    Vector3f v(1, 2, 3);
    EXPECT_EQ(Animator::kParameterDoesNotExist, a.GetVector(Id("Nope"), v));
    EXPECT_EQ(0.0F, v.y);

    // The values live in the compact block's controller memory.
    EXPECT_EQ(Animator::kParameterMatchesType, a.SetFloat(Id("Speed"), 0.0F));
    EXPECT_EQ(Animator::kParameterMatchesType, a.SetFloatDamp(Id("Speed"), 1.0F, 0.5F, 0.5F));
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), f));
    EXPECT_EQ(0.5F, f);
    EXPECT_EQ(0.5F, a.GetAvatarMemory()->m_ControllerMemory->m_Values->m_FloatValues[0]);
    EXPECT_EQ(Animator::kParameterMatchesType, a.SetFloatDamp(Id("Speed"), 1.0F, 0.0F, 0.5F));
    EXPECT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), f));
    EXPECT_EQ(1.0F, f);
    EXPECT_EQ(Animator::kParameterMismatchFailure, a.SetFloatDamp(Id("Jump"), 1.0F, 0.5F, 0.5F));
}

// A parameter driven by a clip's curve refuses sets (4) and can still be read.
TEST(AnimatorParameters, CurveDrivenParametersRefuseSets)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    const_cast<gaitrix::animation::ControllerMemory*>(b.animator.GetControllerMemory())->m_IsAdditionalArray[0] = true;
    EXPECT_EQ(Animator::kParameterIsControlledByCurve, b.animator.SetFloat(Id("Speed"), 2.0F));
    EXPECT_EQ(Animator::kParameterIsControlledByCurve, b.animator.ParameterControlledByCurve(Id("Speed")));
    EXPECT_EQ(Animator::kParameterMatchesType, b.animator.ParameterControlledByCurve(Id("Count")));
    EXPECT_EQ(Animator::kParameterDoesNotExist, b.animator.ParameterControlledByCurve(Id("Nope")));
    float f = 3.0F;
    EXPECT_EQ(Animator::kParameterMatchesType, b.animator.GetFloat(Id("Speed"), f));
    EXPECT_EQ(0.5F, f);
}

// Each result's warning, exact, against the animator; "Hash %d" for an ID; nothing for 0 and 5, and
// nothing at all with log warnings off.
TEST(AnimatorParameters, ResultWarnings)
{
    Scene scene;
    LogCapture log(LogCapture::kConsoleEntries);
    const struct
    {
        Animator::GetSetValueResult result;
        const char* expected;
    } kCases[] = {
        {Animator::kParameterMismatchFailure, "Parameter type 'Speed' does not match."},
        {Animator::kParameterDoesNotExist, "Parameter 'Speed' does not exist."},
        {Animator::kAnimatorNotInitialized, "Animator has not been initialized."},
        {Animator::kParameterIsControlledByCurve, "Parameter 'Speed' is controlled by a curve."},
    };
    for (const auto& c : kCases)
    {
        log.Clear();
        scene.animator.ValidateParameterString(c.result, "Speed");
        ASSERT_EQ(1u, log.Messages().size()) << c.expected;
        EXPECT_EQ(c.expected, log.Messages()[0]);
        EXPECT_EQ(scene.animator.GetInstanceID(), log.Entries()[0].instanceID);
    }
    log.Clear();
    scene.animator.ValidateParameterID(Animator::kParameterDoesNotExist, uint32_t(-5));
    scene.animator.ValidateParameterID(Animator::kParameterDoesNotExist, 7u);
    EXPECT_EQ((std::vector<std::string>{"Parameter 'Hash -5' does not exist.", "Parameter 'Hash 7' does not exist."}), log.Messages());
    log.Clear();
    scene.animator.ValidateParameterString(Animator::kParameterMatchesType, "Speed");
    scene.animator.ValidateParameterString(Animator::kAnimatorInPlaybackMode, "Speed");
    scene.animator.SetLogWarnings(false);
    scene.animator.ValidateParameterString(Animator::kParameterDoesNotExist, "Speed");
    EXPECT_TRUE(log.Messages().empty());
}

// Layers: count, name, weights, invalid indices (the error only when bound), the unbound weights.
TEST(AnimatorParameters, LayersAndStates)
{
    Rig unbound;
    LogCapture log(LogCapture::kConsoleEntries);
    EXPECT_EQ(1.0F, unbound.animator.GetHumanLayerWeight(0));
    EXPECT_EQ(0.0F, unbound.animator.GetHumanLayerWeight(1));
    EXPECT_EQ(0, unbound.animator.GetHumanLayerCount());
    EXPECT_EQ(0, log.Count("Invalid Layer Index"));

    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    EXPECT_EQ(1, a.GetHumanLayerCount());
    EXPECT_EQ("Base Layer", a.GetHumanLayerName(0));
    EXPECT_EQ(1.0F, a.GetHumanLayerWeight(0));
    a.SetHumanLayerWeight(0, 0.25F);
    EXPECT_EQ(0.25F, a.GetHumanLayerWeight(0));
    log.Clear();
    EXPECT_EQ("", a.GetHumanLayerName(1));
    EXPECT_EQ(0.0F, a.GetHumanLayerWeight(1));
    EXPECT_FALSE(a.ValidateLayerIndex(-1));
    a.SetHumanLayerWeight(1, 0.5F);
    EXPECT_EQ(4, log.Count("Invalid Layer Index"));
    EXPECT_EQ(0, log.Find("Invalid Layer Index").instanceID);

    Animator::StateInfo info;
    ASSERT_TRUE(a.GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(Id("Locomotion"), info.nameHash);
    EXPECT_TRUE(info.loop);
    EXPECT_EQ("Locomotion", a.GetAnimatorStateName(0, true));
    EXPECT_FALSE(a.GetAnimatorStateInfo(0, false, info)) << "no next state outside a transition";
    EXPECT_EQ("", a.GetAnimatorStateName(0, false));
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_EQ(0, a.GetLayerClipOffset(0));

    EXPECT_FALSE(a.GetLayersAffectMassCenter());
    a.SetLayersAffectMassCenter(true);
    EXPECT_TRUE(a.GetLayersAffectMassCenter());
    a.ForceStateNormalizedTime(0.5F);
    EXPECT_TRUE(a.IsStateTimeForced());
    a.SetSpeed(-2.0F);
    EXPECT_EQ(-2.0F, a.GetSpeed());
}

// The default pose written to the bound transforms (the children's world positions follow) and read
// back; a node without transform keeps the pose's entry.
TEST(AnimatorBinding, DefaultPoseWrittenAndReadBack)
{
    Rig rig;
    rig.a->QueryTransform()->SetLocalPosition(Vector3f(1, 0, 0));
    rig.b->QueryTransform()->SetLocalPosition(Vector3f(0, 2, 0));
    rig.c->QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    HumanDescription description;
    AvatarBuilder::Options options;
    options.avatarType = kGeneric;
    options.includeAllTransforms = true;
    options.readLocalTransforms = true;
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, *rig.root, description, options));
    rig.animator.SetAvatar(avatar);
    ASSERT_TRUE(rig.animator.IsAvatarInitialize());

    rig.a->QueryTransform()->SetLocalPosition(Vector3f(9, 9, 9));
    rig.b->QueryTransform()->SetLocalRotation(Quaternionf(0, 0.6F, 0, 0.8F));
    rig.c->QueryTransform()->SetLocalScale(Vector3f(1, 1, 1));
    const Vector3f movedB = rig.b->QueryTransform()->GetPosition();
    EXPECT_FLOAT_EQ(9.0F, movedB.x);
    rig.animator.WriteDefaultPose();
    EXPECT_FLOAT_EQ(1.0F, rig.a->QueryTransform()->GetLocalPosition().x);
    EXPECT_FLOAT_EQ(1.0F, rig.b->QueryTransform()->GetLocalRotation().w);
    EXPECT_FLOAT_EQ(3.0F, rig.c->QueryTransform()->GetLocalScale().y);
    const Vector3f b = rig.b->QueryTransform()->GetPosition();
    EXPECT_FLOAT_EQ(1.0F, b.x);
    EXPECT_FLOAT_EQ(2.0F, b.y);

    gaitrix::memory::GaitrixAllocator allocator(kMemAnimation);
    gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(avatar->GetAsset()->m_Skeleton.Get(), allocator);
    rig.b->QueryTransform()->SetLocalPosition(Vector3f(0, 5, 0));
    rig.animator.ReadSkeletonPose(*pose);
    EXPECT_FLOAT_EQ(1.0F, pose->m_X[1].t.x);
    EXPECT_FLOAT_EQ(5.0F, pose->m_X[2].t.y);
    EXPECT_FLOAT_EQ(3.0F, pose->m_X[3].s.z);
    EXPECT_FLOAT_EQ(1.0F, pose->m_X[3].s.w);
    gaitrix::skeleton::DestroySkeletonPose(pose, allocator);
    rig.animator.SetAvatar(nullptr);
    DestroySingleObject(avatar);
}

// The frame update on the stored controller: a zero step keeps the first-evaluation flag, a real one
// clears it; the state machine takes the transition its parameter opens; with built-in root motion and
// no clip the object stays where it was put.
TEST(AnimatorUpdate, PassesAdvanceTheStateMachineAndKeepTheRoot)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    Transform& root = *b.rig.root->QueryTransform();
    root.SetPosition(Vector3f(5, 0, 0));
    // The first evaluation of a generic avatar without root-motion node puts its root at the default
    // pose's root (identity for an avatar built from script).
    a.Update(0.0F);
    EXPECT_TRUE(a.GetAvatarMemory()->m_FirstEval);
    EXPECT_FLOAT_EQ(0.0F, root.GetPosition().x);
    a.Update(0.1F);
    EXPECT_FALSE(a.GetAvatarMemory()->m_FirstEval);
    EXPECT_FALSE(a.IsInTransition(0));
    // Afterwards the object stays where it is put.
    root.SetPosition(Vector3f(5, 0, 0));
    a.Update(0.1F);
    EXPECT_FLOAT_EQ(5.0F, root.GetPosition().x);
    EXPECT_FLOAT_EQ(5.0F, a.GetAvatarMemory()->m_AvatarX.t.x);

    ASSERT_EQ(Animator::kParameterMatchesType, a.SetFloat(Id("Speed"), 1.0F));
    a.Update(0.1F);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_EQ("Idle", a.GetAnimatorStateName(0, false));
    EXPECT_EQ("Locomotion", a.GetAnimatorStateName(0, true));
    EXPECT_FLOAT_EQ(5.0F, root.GetPosition().x);
    EXPECT_EQ(Vector3f(0, 0, 0), a.GetDeltaPosition());

    // Speed 0 still evaluates, with a zero step.
    a.SetSpeed(0.0F);
    a.Update(0.1F);
    EXPECT_TRUE(a.IsInTransition(0));
}

// The manager's lists: only enabled animators with both references; removal moves the last entry into
// the gap; the physics flag moves a listed animator to the other list and only stores itself on a
// disabled one; destruction leaves the list.
TEST(AnimatorManagerLists, MembershipAndSwapRemoval)
{
    AnimatorManager& manager = GetAnimatorManager();
    ASSERT_TRUE(manager.GetFrameList().empty());
    BoundRig first, second, third;
    ASSERT_TRUE(first.ok && second.ok && third.ok);
    ASSERT_EQ(3u, manager.GetFrameList().size());
    EXPECT_EQ(&first.animator, manager.GetFrameList()[0]);
    Rig lone;
    EXPECT_FALSE(lone.animator.IsInManagerList()) << "no avatar, no controller";

    first.animator.SetEnabled(false);
    ASSERT_EQ(2u, manager.GetFrameList().size());
    EXPECT_EQ(&third.animator, manager.GetFrameList()[0]);
    EXPECT_EQ(0, third.animator.GetManagerIndex(false));
    EXPECT_EQ(&second.animator, manager.GetFrameList()[1]);
    EXPECT_EQ(-1, first.animator.GetManagerIndex(false));

    second.animator.SetAnimatePhysics(true);
    EXPECT_EQ(1u, manager.GetFrameList().size());
    ASSERT_EQ(1u, manager.GetFixedList().size());
    EXPECT_EQ(0, second.animator.GetManagerIndex(true));
    EXPECT_EQ(-1, second.animator.GetManagerIndex(false));
    first.animator.SetAnimatePhysics(true);
    EXPECT_FALSE(first.animator.IsInManagerList());
    first.animator.SetEnabled(true);
    EXPECT_EQ(2u, manager.GetFixedList().size());

    third.animator.SetAnimatorController(nullptr);
    EXPECT_TRUE(manager.GetFrameList().empty());
}

// No time passing (here: no time manager) runs no pass: the first-evaluation flag stays.
TEST(AnimatorManagerLists, ZeroDeltaTimeRunsNothing)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(nullptr, GetTimeManagerPtr());
    GetAnimatorManager().UpdateFKMove();
    GetAnimatorManager().UpdateRetargetIKWrite();
    EXPECT_TRUE(b.animator.GetAvatarMemory()->m_FirstEval);
}

// Recording during updates and playing back in place: mode warnings, the frame at a time restoring its
// parameters, refused sets during playback, speed -1 playing back while recording, and a frame of
// another binding refused as no recorded data.
TEST(AnimatorRecorder, RecordAndPlayBack)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    LogCapture log(LogCapture::kConsoleEntries);
    a.StartPlayback();
    a.StartRecording(0);
    EXPECT_EQ(1, log.Count("Can't call StartRecording while in playback mode. You must call StopPlayback."));
    EXPECT_TRUE(a.IsPlayingBack());
    a.StopPlayback();

    a.StartRecording(0);
    for (float speed : {0.1F, 0.2F, 0.3F})
    {
        ASSERT_EQ(Animator::kParameterMatchesType, a.SetFloat(Id("Speed"), speed));
        a.Update(0.1F);
    }
    EXPECT_EQ(0.0F, a.GetRecorderStartTime());
    EXPECT_FLOAT_EQ(0.2F, a.GetRecorderStopTime());
    EXPECT_EQ(-1.0F, a.GetPlaybackTime());
    EXPECT_EQ(1, log.Count("Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before."));
    a.StartPlayback();
    EXPECT_EQ(1, log.Count("Can't call StartPlayback while in record mode. You must call StopRecording."));

    // Speed -1 while recording runs back through the recording and records nothing.
    a.SetSpeed(-1.0F);
    EXPECT_TRUE(a.IsAutoPlayingBack());
    a.Update(0.1F);
    float value = 0.0F;
    ASSERT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), value));
    EXPECT_FLOAT_EQ(0.2F, value);
    EXPECT_FLOAT_EQ(0.2F, a.GetRecorderStopTime());
    a.SetSpeed(1.0F);

    a.StopRecording();
    a.StartPlayback();
    log.Clear();
    EXPECT_EQ(Animator::kAnimatorInPlaybackMode, a.SetFloat(Id("Speed"), 9.0F));
    EXPECT_TRUE(log.Messages().empty());
    a.SetPlaybackTime(0.05F);
    ASSERT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), value));
    EXPECT_FLOAT_EQ(0.1F, value);
    EXPECT_FLOAT_EQ(0.05F, a.GetPlaybackTime());
    EXPECT_FLOAT_EQ(0.05F, a.GetPlaybackDeltaTime());
    a.SetPlaybackTime(99.0F);
    ASSERT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), value));
    EXPECT_FLOAT_EQ(0.3F, value);

    // Bound to another controller since: the frames do not belong to this block.
    AnimatorController* other = CreateObjectFromCode<AnimatorController>();
    ASSERT_TRUE(ReadAllObjectBytes(*other, avatartest::Fixture("controller"), false));
    other->AwakeFromLoad(kDidLoadFromDisk);
    a.SetAnimatorController(other);
    ASSERT_TRUE(a.IsInitialize());
    ASSERT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), value));
    const float before = value;
    log.Clear();
    a.SetPlaybackTime(0.1F);
    EXPECT_EQ(1, log.Count("Can't playback from recorder, no recorded data found"));
    ASSERT_EQ(Animator::kParameterMatchesType, a.GetFloat(Id("Speed"), value));
    EXPECT_EQ(before, value);
    EXPECT_EQ(0.0F, a.GetPlaybackDeltaTime());
    a.StopPlayback();
    a.SetAnimatorController(nullptr);
    DestroySingleObject(other);
}

// After an update: the clips of the current state by the blend tree's weights (the second leaf's slot
// lies past the one-entry clip list and names no clip), the running transition, and each state's root
// blend tree (none for a motion set whose index is -1).
TEST(AnimatorParameters, ClipsTransitionsAndBlendTrees)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    ASSERT_EQ(Animator::kParameterMatchesType, a.SetFloat(Id("Speed"), 0.5F));
    a.Update(0.1F);
    ASSERT_FALSE(a.IsInTransition(0));
    std::vector<Animator::AnimationInfo> clips;
    ASSERT_TRUE(a.GetAnimationClipState(0, true, clips));
    ASSERT_EQ(2u, clips.size());
    EXPECT_EQ(1234, clips[0].clip.GetInstanceID());
    EXPECT_EQ(0, clips[1].clip.GetInstanceID());
    EXPECT_FLOAT_EQ(0.5F, clips[0].weight);
    EXPECT_FLOAT_EQ(0.5F, clips[1].weight);
    ASSERT_TRUE(a.GetAnimationClipState(0, false, clips));
    EXPECT_TRUE(clips.empty()) << "no next state outside a transition";
    Animator::TransitionInfo transition;
    EXPECT_FALSE(a.GetAnimatorTransitionInfo(0, transition));

    ASSERT_EQ(Animator::kParameterMatchesType, a.SetFloat(Id("Speed"), 1.0F));
    a.Update(0.1F);
    ASSERT_TRUE(a.GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(Id("Move"), transition.nameHash);
    EXPECT_EQ(7u, transition.userNameHash);

    const gaitrix::animation::BlendTreeNodeConstant* node = nullptr;
    gaitrix::animation::BlendTreeWorkspace* workspace = nullptr;
    a.GetRootBlendTreeConstantAndWorkspace(0, Id("Locomotion"), node, workspace);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(Id("Speed"), node->m_BlendEventID);
    EXPECT_NE(nullptr, workspace);
    a.GetRootBlendTreeConstantAndWorkspace(0, Id("Idle"), node, workspace);
    EXPECT_EQ(nullptr, node);
    EXPECT_EQ(nullptr, workspace);
    node = reinterpret_cast<const gaitrix::animation::BlendTreeNodeConstant*>(&a);
    a.GetRootBlendTreeConstantAndWorkspace(0, Id("Nowhere"), node, workspace);
    EXPECT_EQ(reinterpret_cast<const gaitrix::animation::BlendTreeNodeConstant*>(&a), node) << "no match leaves the outputs";
}

namespace
{
// Puts layer 0's current state at the normalized time and answers the time the state reports.
float AtStateTime(Animator& animator, float time)
{
    animator.ForceStateNormalizedTime(time);
    animator.Update(0.01F);
    Animator::StateInfo info;
    animator.GetAnimatorStateInfo(0, true, info);
    return info.normalizedTime;
}

bool Near(const Quaternionf& a, const Quaternionf& b)
{
    return std::abs(a.x - b.x) < 1e-5F && std::abs(a.y - b.y) < 1e-5F && std::abs(a.z - b.z) < 1e-5F && std::abs(a.w - b.w) < 1e-5F;
}
}

// Goals, look-at and root: rotations round trip through the goals' orientation offsets, goal indices
// outside 0..3 log and answer zero, the look-at weights land clamp, body, head, eyes; an unbound
// animator does nothing and answers zero and identity.
TEST(AnimatorIK, GoalsLookAtAndRoot)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    LogCapture log(LogCapture::kConsoleEntries);
    const Quaternionf given(0.1F, 0.7F, -0.2F, 0.5F);
    const float n = std::sqrt(0.01F + 0.49F + 0.04F + 0.25F);
    const Quaternionf unit(0.1F / n, 0.7F / n, -0.2F / n, 0.5F / n);
    for (int goal = 0; goal < 4; ++goal)
    {
        a.SetGoalRotation(goal, given);
        EXPECT_TRUE(Near(unit, a.GetGoalRotation(goal)) || Near(Quaternionf(-unit.x, -unit.y, -unit.z, -unit.w), a.GetGoalRotation(goal))) << goal;
        a.SetGoalPosition(goal, Vector3f(float(goal), 2.0F, 3.0F));
        EXPECT_EQ(Vector3f(float(goal), 2.0F, 3.0F), a.GetGoalPosition(goal));
        a.SetGoalWeightPosition(goal, 0.25F * float(goal));
        a.SetGoalWeightRotation(goal, 0.5F);
        EXPECT_EQ(0.25F * float(goal), a.GetGoalWeightPosition(goal));
        EXPECT_EQ(0.5F, a.GetGoalWeightRotation(goal));
    }
    EXPECT_EQ(0, log.Count("Invalid Goal Index"));
    for (int goal : {4, -1})
    {
        EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), a.GetGoalPosition(goal));
        EXPECT_EQ(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), a.GetGoalRotation(goal));
        a.SetGoalWeightPosition(goal, 1.0F);
    }
    EXPECT_EQ(6, log.Count("Invalid Goal Index"));
    EXPECT_EQ(0, log.Find("Invalid Goal Index").instanceID);

    a.SetLookAtClampWeight(0.1F);
    a.SetLookAtBodyWeight(0.2F);
    a.SetLookAtHeadWeight(0.3F);
    a.SetLookAtEyesWeight(0.4F);
    a.SetLookAtPosition(Vector3f(1.0F, 2.0F, 3.0F));
    EXPECT_EQ(Vector4f(0.1F, 0.2F, 0.3F, 0.4F), a.GetLookAtWeights());
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), a.GetLookAtPosition());

    a.SetAvatarPosition(Vector3f(4.0F, 5.0F, 6.0F));
    EXPECT_EQ(Vector3f(4.0F, 5.0F, 6.0F), a.GetAvatarPosition());
    a.SetAvatarRotation(Quaternionf(0.0F, 0.0F, 0.0F, 2.0F));
    // Normalised by the processor's reciprocal square-root estimate and one Newton step: within a few
    // units in the last place of 1, depending on the processor.
    const Quaternionf avatarRotation = a.GetAvatarRotation();
    EXPECT_EQ(0.0F, avatarRotation.x);
    EXPECT_EQ(0.0F, avatarRotation.y);
    EXPECT_EQ(0.0F, avatarRotation.z);
    EXPECT_NEAR(1.0F, avatarRotation.w, 4e-7F) << "read normalised";
    EXPECT_EQ(0.5F, a.GetPivotWeight());
    EXPECT_EQ(1.0F, a.GetFeetPivotActive());
    EXPECT_FALSE(a.GetStabilizeFeet());
    a.SetStabilizeFeet(true);
    EXPECT_TRUE(a.GetStabilizeFeet());
    EXPECT_EQ(0.0F, a.GetLeftFeetBottomHeight()) << "generic";
    EXPECT_EQ(nullptr, a.GetBoneTransform(0)) << "generic";

    Rig unbound;
    log.Clear();
    unbound.animator.SetGoalPosition(0, Vector3f(1.0F, 1.0F, 1.0F));
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), unbound.animator.GetGoalPosition(0));
    EXPECT_EQ(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), unbound.animator.GetGoalRotation(1));
    EXPECT_EQ(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), unbound.animator.GetBodyRotation());
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), unbound.animator.GetBodyPosition());
    EXPECT_EQ(0.0F, unbound.animator.GetPivotWeight());
    EXPECT_EQ(0.0F, unbound.animator.GetFeetPivotActive());
    EXPECT_EQ(nullptr, unbound.animator.GetBoneTransform(0));
    EXPECT_EQ(0, log.Count(""));
}

// Match windows over layer 0's looping state: asked at 1.3 for 0.2 to 0.5 it runs 1.3 to 1.5, at 1.6 it
// runs 1.6 to 2.5; a request while one runs is ignored; SetTarget during a match logs and changes
// nothing; InterruptMatchTarget(false) drops the match, (true) asks the next step to complete it.
TEST(AnimatorIK, MatchTargetWindows)
{
    BoundRig b;
    ASSERT_TRUE(b.ok);
    Animator& a = b.animator;
    LogCapture log(LogCapture::kConsoleEntries);
    Animator::MatchTargetWeightMask mask;
    mask.positionXYZWeight = Vector3f(1.0F, 0.0F, 1.0F);
    struct Case
    {
        float at, begin, end;
    };
    for (const Case& c : {Case{1.3F, 1.3F, 1.5F}, Case{1.6F, 1.6F, 2.5F}})
    {
        const float t = AtStateTime(a, c.at);
        ASSERT_NEAR(c.at, t, 1e-4F);
        a.MatchTarget(Vector3f(1.0F, 2.0F, 3.0F), Quaternionf(0.0F, 0.0F, 0.0F, 0.0F), 2, mask, 0.2F, 0.5F);
        ASSERT_TRUE(a.IsMatchingTarget()) << c.at;
        EXPECT_NEAR(c.begin, a.GetMatchStartTime(), 1e-4F) << c.at;
        EXPECT_NEAR(c.end, a.GetMatchEndTime(), 1e-4F) << c.at;
        EXPECT_EQ(2, a.GetTargetIndex());
        EXPECT_EQ(Vector3f(1.0F, 0.0F, 1.0F), a.GetMatchTargetMask().positionXYZWeight);

        a.MatchTarget(Vector3f(0.0F, 0.0F, 0.0F), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), 4, mask, 0.0F, 0.9F);
        EXPECT_EQ(2, a.GetTargetIndex()) << "ignored while matching";
        log.Clear();
        a.SetTarget(3, 0.7F);
        EXPECT_EQ(1, log.Count("Calling Animator::SetTarget while already Matching Target does not have any effect"));
        EXPECT_EQ(2, a.GetTargetIndex());
        EXPECT_NEAR(c.end, a.GetMatchEndTime(), 1e-4F);

        a.InterruptMatchTarget(true);
        EXPECT_TRUE(a.IsCompletingMatch());
        EXPECT_TRUE(a.IsMatchingTarget());
        a.InterruptMatchTarget(false);
        EXPECT_FALSE(a.IsMatchingTarget());
    }
    log.Clear();
    a.SetTarget(3, 0.7F);
    EXPECT_EQ(3, a.GetTargetIndex());
    EXPECT_EQ(0.7F, a.GetMatchEndTime());
    for (int target : {6, -1})
    {
        a.MatchTarget(Vector3f(0.0F, 0.0F, 0.0F), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), target, mask, 0.0F, 1.0F);
        a.SetTarget(target, 0.5F);
    }
    EXPECT_EQ(4, log.Count("Invalid Target Index"));
    EXPECT_FALSE(a.IsMatchingTarget());
    EXPECT_EQ(3, a.GetTargetIndex());
}

// A non-looping state whose window has passed drops the request.
TEST(AnimatorIK, NonLoopingStatePastTheWindowDropsTheMatch)
{
    Rig rig;
    Avatar* avatar = AvatarBuilder::BuildGenericAvatar(*rig.root, "");
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    ASSERT_TRUE(ReadAllObjectBytes(*controller, avatartest::Fixture("controller_idle_default"), false));
    controller->AwakeFromLoad(kDidLoadFromDisk);
    rig.animator.SetAvatar(avatar);
    rig.animator.SetAnimatorController(controller);
    ASSERT_TRUE(rig.animator.IsInitialize());
    Animator::StateInfo info;
    ASSERT_TRUE(rig.animator.GetAnimatorStateInfo(0, true, info));
    ASSERT_FALSE(info.loop);
    const float t = AtStateTime(rig.animator, 0.6F);
    EXPECT_NEAR(0.6F, t, 1e-4F);
    Animator::MatchTargetWeightMask mask;
    rig.animator.MatchTarget(Vector3f(0.0F, 0.0F, 0.0F), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), 1, mask, 0.2F, 0.5F);
    EXPECT_FALSE(rig.animator.IsMatchingTarget());
    rig.animator.MatchTarget(Vector3f(0.0F, 0.0F, 0.0F), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), 1, mask, 0.2F, 0.8F);
    EXPECT_TRUE(rig.animator.IsMatchingTarget());
    EXPECT_NEAR(0.6F, rig.animator.GetMatchStartTime(), 1e-4F);
    rig.animator.SetAnimatorController(nullptr);
    rig.animator.SetAvatar(nullptr);
    DestroySingleObject(controller);
    DestroySingleObject(avatar);
}
