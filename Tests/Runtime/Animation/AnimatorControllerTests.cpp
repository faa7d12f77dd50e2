// The controller assets: the controller constant's records and a whole controller against bytes written
// by avatar_layout_bytes.py (sizes, the state's count written twice, both byte orders), our writer
// reproducing them, the type tree's names, versions and align flags, the safe reader's defaults for
// missing fields, clip registration, ClearAsset, the messages around destruction, and damaged
// controllers.

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

using namespace avatartest;
using gaitrix::animation::ControllerConstant;

namespace
{

// Every node of the tree, depth first.
void Visit(TypeTree& tree, const std::function<void(TypeTree&)>& f)
{
    f(tree);
    for (TypeTree& child : tree.m_Children)
        Visit(child, f);
}

void MarkVariable(TypeTree* node)
{
    for (; node != nullptr; node = node->m_Father)
        node->m_ByteSize = -1;
}
}

TEST(AnimatorController, RecordsStreamAsTheScriptWritesThem)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    ControllerConstant empty;
    EXPECT_EQ(Fixture("rec_empty_controller"), WriteRecord(empty, &allocator)) << "three zero counts and a null default-value link as four";
    EXPECT_EQ(28u, Fixture("rec_empty_controller").size());

    gaitrix::animation::HumanLayerConstant layer;
    layer.m_StateMachineIndex = 2;
    layer.m_StateMachineMotionSetIndex = 1;
    layer.m_BodyMask.word(0) = 0x12345678;
    layer.m_BodyMask.word(1) = 0x00ABCDEF;
    layer.m_Binding = 0xB1;
    layer.m_LayerBlendingMode = 1;
    layer.m_DefaultWeight = 0.75F;
    layer.m_IKPass = false;
    layer.m_SyncedLayerAffectsTiming = true;
    EXPECT_EQ(Fixture("rec_layer"), WriteRecord(layer, &allocator));
    EXPECT_EQ(36u, Fixture("rec_layer").size());

    gaitrix::statemachine::TransitionConstant transition;
    transition.m_DestinationState = 3;
    transition.m_ID = 0x11;
    transition.m_UserID = 0x22;
    transition.m_TransitionDuration = 0.5F;
    transition.m_TransitionOffset = 0.25F;
    transition.m_Atomic = false;
    EXPECT_EQ(Fixture("rec_transition"), WriteRecord(transition, &allocator));
    EXPECT_EQ(28u, Fixture("rec_transition").size());

    gaitrix::ValueArray values;
    bool bools[3] = {true, false, true};
    values.m_BoolCount = 3;
    values.m_BoolValues = bools;
    EXPECT_EQ(Fixture("rec_bools3"), WriteRecord(values, &allocator));
    EXPECT_EQ(20u, Fixture("rec_bools3").size());

    gaitrix::animation::BlendTreeNodeConstant leaf;
    leaf.m_ClipID = 0xC1;
    leaf.m_Duration = -2.0F;
    leaf.m_CycleOffset = 0.5F;
    leaf.m_Mirror = true;
    EXPECT_EQ(Fixture("rec_leaf"), WriteRecord(leaf, &allocator));
    EXPECT_EQ(56u, Fixture("rec_leaf").size());

    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}), Fixture("rec_one"));
    EXPECT_EQ((std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00}), Fixture("rec_one", true));
    gaitrix::statemachine::StateConstant state;
    const std::vector<uint8_t> stateBytes = WriteRecord(state, &allocator);
    ASSERT_EQ(36u, stateBytes.size());
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}), std::vector<uint8_t>(stateBytes.begin() + 24, stateBytes.begin() + 28)) << "m_Speed 1.0";
}

TEST(AnimatorController, ReadsTheStoredControllerInBothOrdersAndWritesItBack)
{
    const std::vector<uint8_t> little = Fixture("controller");
    for (bool big : {false, true})
    {
        Scoped<AnimatorController> controller;
        ASSERT_TRUE(ReadAllObjectBytes(*controller, big ? Fixture("controller", true) : little, big)) << big;
        controller->AwakeFromLoad(kDidLoadFromDisk);
        ControllerConstant* c = controller->GetAsset();
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(c, controller->RuntimeAnimatorController::GetAsset());
        EXPECT_EQ(2048u, controller->GetControllerSize());
        ASSERT_EQ(1u, c->m_LayerCount);
        const gaitrix::animation::HumanLayerConstant& layer = *c->m_HumanLayerArray[0];
        EXPECT_EQ(Crc("Base Layer"), layer.m_Binding);
        EXPECT_EQ("Base Layer", controller->StringFromID(layer.m_Binding));
        EXPECT_EQ("", controller->StringFromID(42));
        EXPECT_EQ(0x07FFFFFFu, layer.m_BodyMask.word(1));
        ASSERT_EQ(1u, layer.m_SkeletonMask->m_Count);
        EXPECT_EQ(Crc("Hips"), layer.m_SkeletonMask->m_Data[0].m_Index);
        EXPECT_EQ(1.0F, layer.m_DefaultWeight);
        ASSERT_EQ(1u, c->m_StateMachineCount);
        const gaitrix::statemachine::StateMachineConstant& machine = *c->m_StateMachineArray[0];
        ASSERT_EQ(2u, machine.m_StateConstantCount);
        EXPECT_EQ(1u, machine.m_MotionSetCount);
        const gaitrix::statemachine::StateConstant& a = *machine.m_StateConstantArray[0];
        const gaitrix::statemachine::StateConstant& b = *machine.m_StateConstantArray[1];
        EXPECT_EQ(1.0F, a.m_Speed);
        EXPECT_EQ(-1.0F, b.m_Speed);
        EXPECT_TRUE(a.m_Loop);
        ASSERT_EQ(1u, a.m_MotionSetCount);
        EXPECT_EQ(0, a.m_BlendTreeConstantIndexArray[0]);
        EXPECT_EQ(-1, b.m_BlendTreeConstantIndexArray[0]);
        ASSERT_EQ(2u, a.m_LeafInfoArray[0].m_Count);
        EXPECT_EQ(Crc("Run"), a.m_LeafInfoArray[0].m_IDArray[1]);
        EXPECT_EQ(2u, b.m_LeafInfoArray[0].m_IndexOffset);
        const gaitrix::statemachine::TransitionConstant& back = *b.m_TransitionConstantArray[0];
        ASSERT_EQ(2u, back.m_ConditionConstantCount);
        EXPECT_EQ(1u, back.m_ConditionConstantArray[1]->m_ConditionMode);
        EXPECT_EQ(0.25F, back.m_TransitionDuration);
        EXPECT_EQ(8u, back.m_UserID);
        ASSERT_EQ(1u, a.m_BlendTreeCount);
        const gaitrix::animation::BlendTreeConstant& tree = *a.m_BlendTreeConstantArray[0];
        ASSERT_EQ(3u, tree.m_NodeCount);
        const gaitrix::animation::BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
        EXPECT_EQ(Crc("Speed"), root.m_BlendEventID);
        ASSERT_EQ(2u, root.m_ChildCount);
        EXPECT_EQ(1.0F, root.m_Blend1dData->m_ChildThresholdArray[1]);
        ASSERT_FALSE(root.m_Blend2dData.IsNull()) << "every node reads both records";
        EXPECT_EQ(0.5F, tree.m_NodeArray[2]->m_Duration);
        EXPECT_EQ(Crc("Walk"), tree.m_NodeArray[1]->m_ClipID);
        ASSERT_EQ(3u, c->m_Values->m_Count);
        EXPECT_EQ(4u, c->m_Values->m_ValueArray[2].m_Type);
        EXPECT_EQ(3, c->m_DefaultValues->m_IntValues[0]);
        EXPECT_EQ(0.5F, c->m_DefaultValues->m_FloatValues[0]);
        ASSERT_EQ(1u, controller->GetAnimationClips().size());
        EXPECT_EQ(1234, controller->GetAnimationClips()[0].GetInstanceID());
        EXPECT_EQ(0u, controller->GetDependencyList().GetSize()) << "an unloadable clip is skipped";
        EXPECT_EQ(little, WriteObjectBytes(*controller)) << big;
    }
    Scoped<RuntimeAnimatorController> runtime;
    ASSERT_TRUE(ReadAllObjectBytes(*runtime, Fixture("controller_runtime"), false));
    EXPECT_NE(nullptr, runtime->GetAsset());
    EXPECT_EQ(Fixture("controller_runtime"), WriteObjectBytes(*runtime));
}

TEST(AnimatorController, AControllerWithoutAConstant)
{
    Scoped<AnimatorController> stored, made, user;
    Scoped<Avatar> listener;
    stored->GetObjectUsers().AddUser(listener->GetObjectUsers());
    GetReceived().Clear();
    ASSERT_TRUE(ReadAllObjectBytes(*stored, Fixture("empty_controller"), false));
    stored->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, stored->GetAsset()) << "an empty constant";
    EXPECT_EQ(0u, stored->GetAsset()->m_LayerCount);
    EXPECT_EQ(1u, GetReceived().controller.size());
    made->SetName("Brain");
    EXPECT_EQ(nullptr, made->GetAsset());
    made->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(-1, FirstDifference(Fixture("empty_controller"), WriteObjectBytes(*made)));
    ASSERT_NE(nullptr, made->GetAsset()) << "the written empty constant stays";
    EXPECT_EQ(0u, made->GetAsset()->m_StateMachineCount);
}

TEST(AnimatorController, TypeTreeNamesVersionsAndAlignment)
{
    Scoped<AnimatorController> controller;
    Scoped<RuntimeAnimatorController> runtime;
    TypeTree tree, runtimeTree;
    GenerateTypeTree(*controller, tree, kNoTransferInstructionFlags);
    GenerateTypeTree(*runtime, runtimeTree, kNoTransferInstructionFlags);
    EXPECT_EQ("AnimatorController", tree.m_Type);
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("RuntimeAnimatorController", runtimeTree.m_Type);
    EXPECT_EQ(1, runtimeTree.m_Version);
    EXPECT_TRUE(Child(tree, "m_AnimationClips")->HasMetaFlag(0x4000)) << "AnimatorController pads after its clips";
    EXPECT_FALSE(Child(runtimeTree, "m_AnimationClips")->HasMetaFlag(0x4000));
    EXPECT_EQ("ControllerConstant", Child(tree, "m_Controller")->m_Type);

    const TypeTree* layer = Path(tree, {"m_Controller", "m_HumanLayerArray", "Array", "data", "data"});
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ("HumanLayerConstant", layer->m_Type);
    const TypeTree* mask = Child(*layer, "m_BodyMask");
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ("HumanPoseMask", mask->m_Type);
    ASSERT_EQ(2u, mask->m_Children.size());
    EXPECT_EQ("word0", mask->m_Children.front().m_Name);
    EXPECT_EQ("word1", mask->m_Children.back().m_Name);
    const TypeTree* mode = Child(*layer, "(int&)m_LayerBlendingMode");
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ("SInt32", mode->m_Type);
    EXPECT_TRUE(Child(*layer, "m_SyncedLayerAffectsTiming")->HasMetaFlag(0x4000));
    EXPECT_EQ("OffsetPtr", Path(tree, {"m_Controller", "m_HumanLayerArray", "Array", "data"})->m_Type);

    const TypeTree* state = Path(tree, {"m_Controller", "m_StateMachineArray", "Array", "data", "data", "m_StateConstantArray", "Array", "data", "data"});
    ASSERT_NE(nullptr, state);
    EXPECT_TRUE(Child(*state, "m_Mirror")->HasMetaFlag(0x4000));
    EXPECT_EQ("LeafInfoConstant", Path(*state, {"m_LeafInfoArray", "Array", "data"})->m_Type);
    const TypeTree* atomic = Path(*state, {"m_TransitionConstantArray", "Array", "data", "data", "m_Atomic"});
    ASSERT_NE(nullptr, atomic);
    EXPECT_TRUE(atomic->HasMetaFlag(0x4000));
    const TypeTree* node = Path(*state, {"m_BlendTreeConstantArray", "Array", "data", "data", "m_NodeArray", "Array", "data", "data"});
    ASSERT_NE(nullptr, node);
    EXPECT_EQ("BlendTreeNodeConstant", node->m_Type);
    EXPECT_EQ(2, node->m_Version);
    EXPECT_EQ("Blend2dDataConstant", Path(*node, {"m_Blend1dData", "data"})->m_Type);
    EXPECT_EQ("Blend2dDataConstant", Path(*node, {"m_Blend2dData", "data"})->m_Type);
    EXPECT_EQ("Vector2f", Path(*node, {"m_Blend2dData", "data", "m_ChildPositionArray", "Array", "data"})->m_Type);
    EXPECT_TRUE(Child(*node, "m_Mirror")->HasMetaFlag(0x4000));
    EXPECT_TRUE(Path(tree, {"m_Controller", "m_DefaultValues", "data", "m_BoolValues"})->HasMetaFlag(0x4000));
    EXPECT_EQ("float4", Path(tree, {"m_Controller", "m_DefaultValues", "data", "m_VectorValues", "Array", "data"})->m_Type);

    // The by-name reader over the full tree reads the script's controller as the streamed reader does.
    Scoped<AnimatorController> safe;
    ASSERT_TRUE(SafeReadObjectBytes(*safe, tree, Fixture("controller")));
    ASSERT_NE(nullptr, safe->GetAsset());
    EXPECT_EQ(Fixture("controller"), WriteObjectBytes(*safe));
}

TEST(AnimatorController, SafeReadKeepsTheDefaultsOfMissingFields)
{
    Scoped<AnimatorController> controller;
    TypeTree tree;
    GenerateTypeTree(*controller, tree, kNoTransferInstructionFlags);
    const struct
    {
        const char* type;
        std::vector<const char*> fields;
    } strip[] = {
        {"ConditionConstant", {"m_ConditionMode"}},
        {"TransitionConstant", {"m_Atomic"}},
        {"StateConstant", {"m_Speed", "m_IKOnFeet"}},
        {"BlendTreeNodeConstant", {"m_BlendEventID", "m_BlendEventYID", "m_ClipID"}},
    };
    Visit(tree, [&](TypeTree& n) {
        for (const auto& s : strip)
        {
            if (n.m_Type != s.type)
                continue;
            for (const char* field : s.fields)
            {
                for (TypeTree::iterator it = n.m_Children.begin(); it != n.m_Children.end(); ++it)
                {
                    if (it->m_Name != field)
                        continue;
                    const bool aligned = it->HasMetaFlag(0x4000);
                    TypeTree::iterator erased = n.m_Children.erase(it);
                    if (aligned && erased != n.m_Children.begin())
                        std::prev(erased)->m_MetaFlag |= 0x4000;
                    break;
                }
            }
            MarkVariable(&n);
        }
    });
    ASSERT_TRUE(SafeReadObjectBytes(*controller, tree, Fixture("controller_stripped")));
    const ControllerConstant* c = controller->GetAsset();
    ASSERT_NE(nullptr, c);
    const gaitrix::statemachine::StateMachineConstant& machine = *c->m_StateMachineArray[0];
    const gaitrix::statemachine::StateConstant& a = *machine.m_StateConstantArray[0];
    const gaitrix::statemachine::StateConstant& b = *machine.m_StateConstantArray[1];
    EXPECT_EQ(1.0F, b.m_Speed) << "a state without m_Speed plays at 1";
    EXPECT_TRUE(b.m_IKOnFeet);
    EXPECT_TRUE(a.m_Loop);
    const gaitrix::statemachine::TransitionConstant& back = *b.m_TransitionConstantArray[0];
    EXPECT_TRUE(back.m_Atomic);
    EXPECT_EQ(1u, back.m_ConditionConstantArray[0]->m_ConditionMode);
    EXPECT_EQ(Crc("Speed"), back.m_ConditionConstantArray[0]->m_EventID);
    const gaitrix::animation::BlendTreeConstant& tree0 = *a.m_BlendTreeConstantArray[0];
    for (uint32_t i = 0; i < tree0.m_NodeCount; ++i)
    {
        EXPECT_EQ(0xFFFFFFFFu, tree0.m_NodeArray[i]->m_BlendEventID);
        EXPECT_EQ(0xFFFFFFFFu, tree0.m_NodeArray[i]->m_BlendEventYID);
        EXPECT_EQ(0xFFFFFFFFu, tree0.m_NodeArray[i]->m_ClipID);
    }
    EXPECT_EQ(0.5F, tree0.m_NodeArray[2]->m_Duration);
}

TEST(AnimatorController, RegistersEachClipOnceAndForwardsItsChanges)
{
    Scoped<AnimatorController> controller;
    Scoped<AnimationClip> walk, run;
    Scoped<Avatar> notAClip, listener;
    controller->GetObjectUsers().AddUser(listener->GetObjectUsers());
    RuntimeAnimatorController::AnimationClipVector& clips = controller->GetAnimationClips();
    clips = {PPtr<AnimationClip>(walk.object), PPtr<AnimationClip>(walk.object), PPtr<AnimationClip>(0), PPtr<AnimationClip>(notAClip->GetInstanceID()),
             PPtr<AnimationClip>(run.object), PPtr<AnimationClip>(987654)};
    for (int round = 0; round < 2; ++round)
    {
        controller->RegisterAnimationClips();
        EXPECT_EQ(2u, controller->GetDependencyList().GetSize()) << round;
        EXPECT_EQ(1u, walk->GetUserList().GetSize()) << round;
        EXPECT_EQ(1u, run->GetUserList().GetSize()) << round;
        EXPECT_EQ(0u, notAClip->GetObjectUsers().GetSize()) << "only clips are linked";
    }
    GetReceived().Clear();
    run->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(std::vector<Object*>{listener.object}, GetReceived().controller);
    controller->OnInvalidateAnimatorController();
    EXPECT_EQ(2u, GetReceived().controller.size());
}

TEST(AnimatorController, ClearAssetAndDestruction)
{
    Scoped<Avatar> listener;
    Scoped<AnimationClip> clip;
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    ASSERT_TRUE(ReadAllObjectBytes(*controller, Fixture("controller"), false));
    controller->GetAnimationClips() = {PPtr<AnimationClip>(clip.object)};
    controller->GetObjectUsers().AddUser(listener->GetObjectUsers());
    controller->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1u, clip->GetUserList().GetSize());

    GetReceived().Clear();
    controller->ClearAsset();
    EXPECT_EQ(nullptr, controller->GetAsset());
    EXPECT_EQ(2048u, controller->GetControllerSize());
    EXPECT_EQ("", controller->StringFromID(Crc("Idle")));
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    EXPECT_EQ(0u, clip->GetUserList().GetSize()) << "the clip links are cut";
    EXPECT_EQ(1u, controller->GetObjectUsers().GetSize());
    EXPECT_TRUE(GetReceived().controller.empty()) << "ClearAsset sends nothing";

    // Read again, then destroyed while a listener uses it: told first, while the constant exists.
    ASSERT_TRUE(ReadAllObjectBytes(*controller, Fixture("controller"), false));
    controller->AwakeFromLoad(kDidLoadFromDisk);
    GetReceived().Clear();
    GetReceived().probe = controller;
    DestroySingleObject(controller);
    EXPECT_EQ(std::vector<Object*>{listener.object}, GetReceived().controller);
    EXPECT_EQ(std::vector<bool>{true}, GetReceived().probeHadConstant);
    GetReceived().Clear();
    EXPECT_EQ(0u, listener->GetObjectUsers().GetSize()) << "no link is left in the user";
}

TEST(AnimatorController, DamagedControllersLoadWithoutAConstantAndAnError)
{
    const char* cases[] = {"bad_layer_machine", "bad_motion_set", "bad_default", "bad_destination", "motion_counts", "bad_tree_index",
                           "child_before", "child_outside", "bad_leaf_offset", "bad_value_index", "bad_default_slot", "many_motion_sets", "nan_duration", "inf_duration",
                           "nan_speed", "huge_layers"};
    for (const char* name : cases)
    {
        for (bool big : {false, true})
        {
            LogCapture log;
            Scoped<AnimatorController> controller;
            ReadObjectBytes(*controller, Fixture(name, big), big);
            controller->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(nullptr, controller->GetAsset()) << name << " " << big;
            EXPECT_GE(log.Count("Animator controller 'Brain' has a damaged controller constant"), 1) << name << " " << big;
        }
    }
    const std::vector<uint8_t> good = Fixture("controller");
    for (size_t cut = 0; cut < good.size(); cut += 40)
    {
        LogCapture log;
        Scoped<AnimatorController> controller;
        ReadObjectBytes(*controller, std::vector<uint8_t>(good.begin(), good.begin() + cut), false);
        controller->AwakeFromLoad(kDidLoadFromDisk);
        if (cut > 13 && cut < good.size() - 120)
        {
            EXPECT_EQ(nullptr, controller->GetAsset()) << cut;
        }
    }
    Scoped<AnimatorController> controller;
    ASSERT_TRUE(ReadAllObjectBytes(*controller, Fixture("huge_csize"), false));
    EXPECT_NE(nullptr, controller->GetAsset()) << "a huge stored size reserves only what the data can make";
}
