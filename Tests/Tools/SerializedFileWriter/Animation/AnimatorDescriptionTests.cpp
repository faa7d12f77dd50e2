// The avatar, animator controller, blend tree, animator clip and animator lines of scene descriptions,
// and the legacy animation curves: each written with every option into a data folder and read back by the
// player's persistent manager, field by field against what the lines asked; malformed lines refused with
// the line at fault; a made clip and controller played by an animator.
//
// Sections:
//   Controllers
//   Animator clips and avatars
//   Legacy animations
//   Made clips played
//   Refused lines

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule, &kScriptingModule}, EngineTestEnvironment::kWithMessageHandlers));

using gaitrix::processCRC32;

// A value read back beside the value asked for, under a label naming it.
struct Field
{
    std::string label;
    double read;
    double asked;
};

void ExpectFields(const std::vector<Field>& fields, double tolerance = 0.0)
{
    for (const Field& f : fields)
        if (tolerance == 0.0 || std::isinf(f.asked))
            EXPECT_EQ(f.asked, f.read) << f.label;
        else
            EXPECT_NEAR(f.asked, f.read, tolerance) << f.label;
}

// Script behaviours as the tool gives them: a script asset of the class (appended to `scripts`) and a
// behaviour playing it, both added to the file.
Object* AddScript(Nerin::GameObject& go, const SceneScriptDescription& description, SerializedFileBuilder& file, std::string& error,
                  std::vector<int>& scripts)
{
    MonoScript* asset = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kObjectCreateDefault));
    if (asset == nullptr)
        return error = "script assets cannot be produced here", nullptr;
    asset->Reset();
    asset->Init(MonoScript::ScriptString(), description.className, description.nameSpace, description.assembly, false);
    asset->SetName(description.className.c_str());
    scripts.push_back(asset->GetInstanceID());
    std::string reason;
    Nerin::Component* behaviour = AddComponentUnchecked(go, ClassID(RiduRerereviz), asset, &reason);
    if (behaviour == nullptr || file.AddObject(*asset) == 0)
        return error = "no script: " + reason, nullptr;
    static_cast<RiduRerereviz*>(behaviour)->SetScript(PPtr<MonoScript>(asset));
    file.AddObject(*behaviour);
    return behaviour;
}

// A description written into <folder>/Data/level0 (WriteLevel) and read back by the persistent manager
// (ReadBackLevel); the objects by class and name (a component's: its game object's).
class WrittenLevel
{
public:
    explicit WrittenLevel(const std::string& text) : m_Folder("animator-level")
    {
        std::vector<int> scripts;
        std::vector<WrittenObject> written;
        WrittenLevelDesc desc;
        desc.text = text;
        desc.dataFolder = m_Folder.Path("Data");
        desc.descriptionFolder = m_Folder.Folder();
        desc.addScript = [&scripts](Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& into, std::string& error) {
            return AddScript(go, script, into, error, scripts);
        };
        desc.written = &written;
        m_Written = WriteLevel(desc, m_Error);
        DestroyMadeObjects(scripts);
        for (const WrittenObject& object : written)
            m_LocalIDs[Object::ClassIDToString(object.classID) + ":" + object.name] = object.localID;
        if (!m_Written)
            return;
        m_Level = std::make_unique<ReadBackLevel>(m_Folder.Path("Data"));
        // The whole level, as the player loads it.
        for (const auto& [key, id] : m_LocalIDs)
            m_Level->Load(id);
    }

    bool Written() const { return m_Written; }
    const std::string& Error() const { return m_Error; }

    template<class T>
    T* Find(const std::string& name)
    {
        const auto found = m_LocalIDs.find(Object::ClassIDToString(T::GetClassIDStatic()) + ":" + name);
        return found == m_LocalIDs.end() ? nullptr : dynamic_cast<T*>(Load(found->second));
    }

private:
    Object* Load(LocalIdentifierInFileType localID) { return m_Level->Load(localID); }

    TestFolder m_Folder;
    std::string m_Error;
    bool m_Written = false;
    std::map<std::string, LocalIdentifierInFileType> m_LocalIDs;
    std::unique_ptr<ReadBackLevel> m_Level;
};

// The smallest humanoid the avatar builder takes: the fifteen required bones under "Rig", each game
// object named as its bone, with two fingers of the left hand, placed standing (a T-pose).
struct RigNode
{
    const char* name;
    const char* parent;
    float x, y, z;
    const char* bone;
};
const RigNode kRig[] = {
    {"Rig", nullptr, 0, 0, 0, nullptr},
    {"Hips", "Rig", 0, 1, 0, "Hips"},
    {"LeftUpperLeg", "Hips", -0.1F, -0.05F, 0, "LeftUpperLeg"},
    {"LeftLowerLeg", "LeftUpperLeg", 0, -0.4F, 0, "LeftLowerLeg"},
    {"LeftFoot", "LeftLowerLeg", 0, -0.41F, 0, "LeftFoot"},
    {"RightUpperLeg", "Hips", 0.1F, -0.05F, 0, "RightUpperLeg"},
    {"RightLowerLeg", "RightUpperLeg", 0, -0.45F, 0, "RightLowerLeg"},
    {"RightFoot", "RightLowerLeg", 0, -0.41F, 0, "RightFoot"},
    {"Spine", "Hips", 0, 0.1F, 0, "Spine"},
    {"Head", "Spine", 0, 0.5F, 0, "Head"},
    {"LeftUpperArm", "Spine", -0.2F, 0.35F, 0, "LeftUpperArm"},
    {"LeftLowerArm", "LeftUpperArm", -0.3F, 0, 0, "LeftLowerArm"},
    {"LeftHand", "LeftLowerArm", -0.25F, 0, 0, "LeftHand"},
    {"Left Index 1", "LeftHand", -0.08F, 0, 0, "LeftIndexProximal"},
    {"Left Index 2", "Left Index 1", -0.03F, 0, 0, "LeftIndexIntermediate"},
    {"RightUpperArm", "Spine", 0.2F, 0.35F, 0, "RightUpperArm"},
    {"RightLowerArm", "RightUpperArm", 0.3F, 0, 0, "RightLowerArm"},
    {"RightHand", "RightLowerArm", 0.25F, 0, 0, "RightHand"},
};

std::string RigDescription()
{
    std::string text;
    for (const RigNode& node : kRig)
    {
        text += std::string("gameobject ") + node.name + "\n";
        if (node.parent != nullptr)
            text += std::string("  parent ") + node.parent + "\n";
        else
            text += "  animator Body Kicking culling 0\n";
        text += "  position " + std::to_string(node.x) + " " + std::to_string(node.y) + " " + std::to_string(node.z) + "\n";
    }
    text += "avatar Body\n  humanoid Rig\n";
    for (const RigNode& node : kRig)
        if (node.bone != nullptr)
            text += std::string("  bone ") + node.bone + " " + node.name + "\n";
    return text;
}

// The constant's transition of a state (or of any state, for state -1).
const gaitrix::statemachine::TransitionConstant& TransitionOf(const gaitrix::statemachine::StateMachineConstant& machine, int state, uint32_t t)
{
    return state < 0 ? *machine.m_AnyStateTransitionConstantArray[t] : *machine.m_StateConstantArray[uint32_t(state)]->m_TransitionConstantArray[t];
}

// Adds each condition's mode, parameter, threshold and exit time to the fields, against (mode,
// parameter, threshold, exit time) asked.
void AddConditions(std::vector<Field>& fields, const std::string& label, const gaitrix::statemachine::TransitionConstant& transition,
                   const std::vector<std::tuple<uint32_t, std::string, float, float>>& asked)
{
    fields.push_back({label + " condition count", double(transition.m_ConditionConstantCount), double(asked.size())});
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount && c < asked.size(); ++c)
    {
        const gaitrix::statemachine::ConditionConstant& condition = *transition.m_ConditionConstantArray[c];
        const auto& [mode, parameter, threshold, exitTime] = asked[c];
        const std::string at = label + " condition " + std::to_string(c);
        fields.push_back({at + " mode", double(condition.m_ConditionMode), double(mode)});
        fields.push_back({at + " parameter", double(condition.m_EventID), double(parameter.empty() ? 0 : processCRC32(parameter.c_str()))});
        fields.push_back({at + " threshold", double(condition.m_EventThreshold), double(threshold)});
        fields.push_back({at + " exit time", double(condition.m_ExitTime), double(exitTime)});
    }
}
}  // namespace

// ---- Controllers

// Every controller, state, transition, condition, layer and blend tree option written and read back from
// the data folder.
TEST(AnimatorDescription, ControllerReadsBackAsDescribed)
{
    const char* const text =
        "gameobject Hero\n"
        "  animator Skeleton Brain\n"
        "gameobject Arm\n"
        "  parent Hero\n"
        "avatar Skeleton\n"
        "  skeleton Hero Arm\n"
        "animatorclip Up\n"
        "  length 2\n"
        "  rotation Arm 0 0 0 0\n"
        "  rotation Arm 2 90 0 0\n"
        "animatorclip Down\n"
        "  position Arm 0 0 1 0\n"
        "blendtree Steer\n"
        "  node Root freeformcartesian X Y\n"
        "  motion Root Up 0 1 mirror cycleoffset 0.25\n"
        "  child Root Side -1 0.5\n"
        "  node Side 1d X\n"
        "  motion Side Down -1 reverse\n"
        "  motion Side Up 1\n"
        "animatorcontroller Brain\n"
        "  parameter float X 0.5\n"
        "  parameter float Y\n"
        "  parameter int Count 3\n"
        "  parameter bool Go 1\n"
        "  parameter vector Aim 1 2 3 4\n"
        "  state Idle speed 2 cycleoffset 0.5 mirror ikonfeet 0 loop tag Calm clip Up\n"
        "  state Loco.Walk tree Steer\n"
        "  state \"Loco.Run Fast\" clip Down\n"
        "  transition Idle Loco exittime 0.75 duration 0.25 offset 0.5 atomic 0 name Start if Go greater X 0.1 less Y 2 equals Count 3\n"
        "  transition Loco Idle ifnot Go notequal Count 4\n"
        "  anystate Idle less X -5\n"
        "  layer Arms weight 0.5 additive ikpass 0\n"
        "  mask 0.75 Arm\n"
        "  bodymask leftarm rightfingers\n"
        "  state Wave clip Down\n";
    WrittenLevel level(text);
    ASSERT_TRUE(level.Written()) << level.Error();
    AnimatorController* controller = level.Find<AnimatorController>("Brain");
    ASSERT_NE(nullptr, controller);
    ASSERT_NE(nullptr, controller->GetAsset());
    const gaitrix::animation::ControllerConstant& constant = *controller->GetAsset();
    ASSERT_EQ(2u, constant.m_LayerCount);
    ASSERT_EQ(2u, constant.m_StateMachineCount);
    std::vector<Field> fields;

    // Parameters: type, name and default.
    const gaitrix::ValueArrayConstant& values = *constant.m_Values;
    const gaitrix::ValueArray& defaults = *constant.m_DefaultValues;
    ASSERT_EQ(5u, values.m_Count);
    const struct
    {
        const char* name;
        uint32_t type;
    } parameters[] = {{"X", gaitrix::kFloatType}, {"Y", gaitrix::kFloatType}, {"Count", gaitrix::kInt32Type}, {"Go", gaitrix::kBoolType}, {"Aim", gaitrix::kVectorType}};
    for (uint32_t p = 0; p < 5; ++p)
    {
        fields.push_back({std::string(parameters[p].name) + " type", double(values.m_ValueArray[p].m_Type), double(parameters[p].type)});
        fields.push_back({std::string(parameters[p].name) + " id", double(values.m_ValueArray[p].m_ID), double(processCRC32(parameters[p].name))});
    }
    fields.push_back({"X default", defaults.m_FloatValues[values.m_ValueArray[0].m_Index], 0.5});
    fields.push_back({"Y default", defaults.m_FloatValues[values.m_ValueArray[1].m_Index], 0.0});
    fields.push_back({"Count default", double(defaults.m_IntValues[values.m_ValueArray[2].m_Index]), 3.0});
    fields.push_back({"Go default", double(defaults.m_BoolValues[values.m_ValueArray[3].m_Index]), 1.0});
    const math::float4 aim = defaults.m_VectorValues[values.m_ValueArray[4].m_Index];
    for (int c = 0; c < 4; ++c)
        fields.push_back({"Aim default " + std::to_string(c), aim[c], double(c + 1)});

    // Layers.
    const gaitrix::animation::HumanLayerConstant& base = *constant.m_HumanLayerArray[0];
    const gaitrix::animation::HumanLayerConstant& arms = *constant.m_HumanLayerArray[1];
    fields.push_back({"base machine", double(base.m_StateMachineIndex), 0});
    fields.push_back({"base binding", double(base.m_Binding), double(processCRC32("Base Layer"))});
    fields.push_back({"base weight", base.m_DefaultWeight, 1.0});
    fields.push_back({"base blending", double(base.m_LayerBlendingMode), double(gaitrix::animation::kLayerBlendingModeOverride)});
    fields.push_back({"base ik pass", double(base.m_IKPass), 1});
    fields.push_back({"base body mask 0", double(base.m_BodyMask.word(0)), double(0xFFFFFFFFu)});
    fields.push_back({"base body mask 1", double(base.m_BodyMask.word(1)), double(0x07FFFFFFu)});
    fields.push_back({"base skeleton mask", base.m_SkeletonMask.IsNull() ? 0.0 : double(base.m_SkeletonMask->m_Count), 0});
    fields.push_back({"arms machine", double(arms.m_StateMachineIndex), 1});
    fields.push_back({"arms binding", double(arms.m_Binding), double(processCRC32("Arms"))});
    fields.push_back({"arms weight", arms.m_DefaultWeight, 0.5});
    fields.push_back({"arms blending", double(arms.m_LayerBlendingMode), double(gaitrix::animation::kLayerBlendingModeAdditive)});
    fields.push_back({"arms ik pass", double(arms.m_IKPass), 0});
    // The left arm's nine muscles (34..42, bits 35..43) and its goal (bit 55), the right fingers (bit 58).
    fields.push_back({"arms body mask 0", double(arms.m_BodyMask.word(0)), 0});
    fields.push_back({"arms body mask 1", double(arms.m_BodyMask.word(1)), double(0x00000FF8u | 0x00800000u | 0x04000000u)});
    ASSERT_FALSE(arms.m_SkeletonMask.IsNull());
    fields.push_back({"arms mask count", double(arms.m_SkeletonMask->m_Count), 1});
    fields.push_back({"arms mask node", double(arms.m_SkeletonMask->m_Data[0].m_Index), double(processCRC32("Arm"))});
    fields.push_back({"arms mask weight", arms.m_SkeletonMask->m_Data[0].m_Weight, 0.75});

    // The base layer's states: Idle, then the sub-state machine's two.
    const gaitrix::statemachine::StateMachineConstant& machine = *constant.m_StateMachineArray[0];
    ASSERT_EQ(3u, machine.m_StateConstantCount);
    fields.push_back({"default state", double(machine.m_DefaultState), 0});
    const gaitrix::statemachine::StateConstant& idle = *machine.m_StateConstantArray[0];
    fields.push_back({"Idle id", double(idle.m_ID), double(processCRC32("Idle"))});
    fields.push_back({"Idle speed", idle.m_Speed, 2.0});
    fields.push_back({"Idle cycle offset", idle.m_CycleOffset, 0.5});
    fields.push_back({"Idle mirror", double(idle.m_Mirror), 1});
    fields.push_back({"Idle ik on feet", double(idle.m_IKOnFeet), 0});
    fields.push_back({"Idle loop", double(idle.m_Loop), 1});
    fields.push_back({"Idle tag", double(idle.m_TagID), double(processCRC32("Calm"))});
    for (uint32_t s = 1; s < 3; ++s)
    {
        const gaitrix::statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
        const char* name = s == 1 ? "Loco.Walk" : "Loco.Run Fast";
        fields.push_back({std::string(name) + " id", double(state.m_ID), double(processCRC32(name))});
        fields.push_back({std::string(name) + " speed", state.m_Speed, 1.0});
        fields.push_back({std::string(name) + " ik on feet", double(state.m_IKOnFeet), 1});
        fields.push_back({std::string(name) + " loop", double(state.m_Loop), 0});
        fields.push_back({std::string(name) + " tag", double(state.m_TagID), 0});
    }

    // Transitions: into a sub-state machine its first state, out of it from each of its states.
    ASSERT_EQ(1u, idle.m_TransitionConstantCount);
    const gaitrix::statemachine::TransitionConstant& start = TransitionOf(machine, 0, 0);
    fields.push_back({"Idle -> Loco destination", double(start.m_DestinationState), 1});
    fields.push_back({"Idle -> Loco duration", start.m_TransitionDuration, 0.25});
    fields.push_back({"Idle -> Loco offset", start.m_TransitionOffset, 0.5});
    fields.push_back({"Idle -> Loco atomic", double(start.m_Atomic), 0});
    fields.push_back({"Idle -> Loco id", double(start.m_ID), double(processCRC32("Idle -> Loco"))});
    fields.push_back({"Idle -> Loco user id", double(start.m_UserID), double(processCRC32("Start"))});
    AddConditions(fields, "Idle -> Loco", start, {{1, "Go", 0.0F, 0.0F}, {3, "X", 0.1F, 0.0F}, {4, "Y", 2.0F, 0.0F}, {6, "Count", 3.0F, 0.0F},
                                                  {5, "", 0.0F, 0.75F}});
    for (int s = 1; s < 3; ++s)
    {
        ASSERT_EQ(1u, machine.m_StateConstantArray[uint32_t(s)]->m_TransitionConstantCount) << s;
        const gaitrix::statemachine::TransitionConstant& back = TransitionOf(machine, s, 0);
        const std::string label = "Loco -> Idle from " + std::to_string(s);
        fields.push_back({label + " destination", double(back.m_DestinationState), 0});
        fields.push_back({label + " duration", back.m_TransitionDuration, 0});
        fields.push_back({label + " atomic", double(back.m_Atomic), 1});
        fields.push_back({label + " user id", double(back.m_UserID), 0});
        AddConditions(fields, label, back, {{2, "Go", 0.0F, 0.0F}, {7, "Count", 4.0F, 0.0F}});
    }
    ASSERT_EQ(1u, machine.m_AnyStateTransitionConstantCount);
    const gaitrix::statemachine::TransitionConstant& any = TransitionOf(machine, -1, 0);
    fields.push_back({"AnyState -> Idle destination", double(any.m_DestinationState), 0});
    fields.push_back({"AnyState -> Idle id", double(any.m_ID), double(processCRC32("AnyState -> Idle"))});
    AddConditions(fields, "AnyState -> Idle", any, {{4, "X", -5.0F, 0.0F}});

    // The blend trees: a state's clip is a tree of one leaf; Steer laid out from its root, breadth first,
    // its leaves numbered after Idle's one in that order: Up (1), Down (2), Up (3); Run plays 4, Wave 5.
    const gaitrix::animation::BlendTreeConstant& idleTree = *idle.m_BlendTreeConstantArray[0];
    ASSERT_EQ(1u, idleTree.m_NodeCount);
    fields.push_back({"Idle leaf clip", double(idleTree.m_NodeArray[0]->m_ClipID), 0});
    fields.push_back({"Idle leaf duration", idleTree.m_NodeArray[0]->m_Duration, 2.0});
    const gaitrix::animation::BlendTreeConstant& steer = *machine.m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
    ASSERT_EQ(5u, steer.m_NodeCount);
    const gaitrix::animation::BlendTreeNodeConstant& root = *steer.m_NodeArray[0];
    fields.push_back({"root type", double(root.m_BlendType), double(gaitrix::animation::kFreeformCartesian2D)});
    fields.push_back({"root x", double(root.m_BlendEventID), double(processCRC32("X"))});
    fields.push_back({"root y", double(root.m_BlendEventYID), double(processCRC32("Y"))});
    ASSERT_EQ(2u, root.m_ChildCount);
    ASSERT_FALSE(root.m_Blend2dData.IsNull());
    const float positions[][2] = {{0.0F, 1.0F}, {-1.0F, 0.5F}};
    for (uint32_t c = 0; c < 2; ++c)
    {
        fields.push_back({"root child " + std::to_string(c), double(root.m_ChildIndices[c]), double(1 + c)});
        fields.push_back({"root child x " + std::to_string(c), root.m_Blend2dData->m_ChildPositionArray[c].x, positions[c][0]});
        fields.push_back({"root child y " + std::to_string(c), root.m_Blend2dData->m_ChildPositionArray[c].y, positions[c][1]});
    }
    const gaitrix::animation::BlendTreeNodeConstant& upLeaf = *steer.m_NodeArray[1];
    fields.push_back({"Up leaf clip", double(upLeaf.m_ClipID), 1});
    fields.push_back({"Up leaf duration", upLeaf.m_Duration, 2.0});
    fields.push_back({"Up leaf mirror", double(upLeaf.m_Mirror), 1});
    fields.push_back({"Up leaf cycle offset", upLeaf.m_CycleOffset, 0.25});
    const gaitrix::animation::BlendTreeNodeConstant& side = *steer.m_NodeArray[2];
    fields.push_back({"side type", double(side.m_BlendType), double(gaitrix::animation::kSimple1D)});
    fields.push_back({"side parameter", double(side.m_BlendEventID), double(processCRC32("X"))});
    ASSERT_EQ(2u, side.m_ChildCount);
    ASSERT_FALSE(side.m_Blend1dData.IsNull());
    for (uint32_t c = 0; c < 2; ++c)
    {
        fields.push_back({"side child " + std::to_string(c), double(side.m_ChildIndices[c]), double(3 + c)});
        fields.push_back({"side threshold " + std::to_string(c), side.m_Blend1dData->m_ChildThresholdArray[c], c == 0 ? -1.0 : 1.0});
    }
    // A reversed leaf plays for a negative duration.
    fields.push_back({"Down leaf clip", double(steer.m_NodeArray[3]->m_ClipID), 2});
    fields.push_back({"Down leaf duration", steer.m_NodeArray[3]->m_Duration, -1.0});
    fields.push_back({"Down leaf mirror", double(steer.m_NodeArray[3]->m_Mirror), 0});
    fields.push_back({"second Up leaf clip", double(steer.m_NodeArray[4]->m_ClipID), 3});
    fields.push_back({"Run leaf clip", double(machine.m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID), 4});
    const gaitrix::statemachine::StateMachineConstant& armsMachine = *constant.m_StateMachineArray[1];
    ASSERT_EQ(1u, armsMachine.m_StateConstantCount);
    fields.push_back({"Wave id", double(armsMachine.m_StateConstantArray[0]->m_ID), double(processCRC32("Wave"))});
    fields.push_back({"Wave leaf clip", double(armsMachine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID), 5});
    ExpectFields(fields);

    // The clip list the leaves' numbers index.
    std::vector<std::string> clips;
    for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
        clips.push_back(clip.IsNull() ? "none" : static_cast<AnimationClip*>(clip)->GetName());
    EXPECT_EQ((std::vector<std::string>{"Up", "Up", "Down", "Up", "Down", "Down"}), clips);
    // The names the IDs stand for, as the player's state queries report them.
    EXPECT_EQ("Loco.Run Fast", controller->StringFromID(processCRC32("Loco.Run Fast")));
    EXPECT_EQ("Arms", controller->StringFromID(processCRC32("Arms")));

    Animator* animator = level.Find<Animator>("Hero");
    ASSERT_NE(nullptr, animator);
    EXPECT_EQ(controller, animator->GetAnimatorController());
    EXPECT_EQ(level.Find<Avatar>("Skeleton"), animator->GetAvatar());
    EXPECT_EQ(1, animator->GetCullingMode());
}

// An animator's root motion, update and culling modes, and a controller whose states are stored by their
// paths, as scripts compare them.
TEST(AnimatorDescription, AnimatorModesAndStatePathsReadBack)
{
    const char* const text =
        "gameobject Hero\n"
        "  animator Skeleton Brain rootmotion false update physics culling 0\n"
        "  set m_Enabled 0\n"
        "gameobject Arm\n"
        "  parent Hero\n"
        "avatar Skeleton\n"
        "  skeleton Hero Arm\n"
        "animatorclip Up\n"
        "  length 1\n"
        "  rotation Arm 0 0 0 0\n"
        "  rotation Arm 1 90 0 0\n"
        "animatorcontroller Brain\n"
        "  statenames path\n"
        "  layer \"Base Layer\"\n"
        "  state Idle clip Up\n"
        "  state Loco.Walk clip Up\n";
    WrittenLevel level(text);
    ASSERT_TRUE(level.Written()) << level.Error();
    Animator* animator = level.Find<Animator>("Hero");
    ASSERT_NE(nullptr, animator);
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_TRUE(animator->GetAnimatePhysics());
    EXPECT_EQ(0, animator->GetCullingMode());
    EXPECT_FALSE(animator->GetEnabled());
    AnimatorController* controller = level.Find<AnimatorController>("Brain");
    ASSERT_TRUE(controller != nullptr && controller->GetAsset() != nullptr);
    const gaitrix::statemachine::StateMachineConstant& machine = *controller->GetAsset()->m_StateMachineArray[0];
    ASSERT_EQ(2u, machine.m_StateConstantCount);
    EXPECT_EQ(processCRC32("Base Layer.Idle"), machine.m_StateConstantArray[0]->m_ID);
    EXPECT_EQ(processCRC32("Base Layer.Loco.Walk"), machine.m_StateConstantArray[1]->m_ID);
    EXPECT_EQ("Base Layer.Idle", controller->StringFromID(processCRC32("Base Layer.Idle")));
}

// ---- Animator clips and avatars

// The animator clips' curves, samples and loop flags, and a humanoid avatar with its bone map, limits and
// tuning, read back; a humanoid clip stores the muscles the keys' pose gives.
TEST(AnimatorDescription, ClipsAndAvatarsReadBackAsDescribed)
{
    const std::string text = RigDescription() +
                             "  limit Head -50 -40 -30 70 60 20\n"
                             "  tuning armtwist 0.25\n"
                             "  tuning forearmtwist 0.3\n"
                             "  tuning upperlegtwist 0.35\n"
                             "  tuning legtwist 0.4\n"
                             "  tuning armstretch 0.1\n"
                             "  tuning legstretch 0.15\n"
                             "  tuning feetspacing 0.2\n"
                             "animatorclip Sway\n"
                             "  length 1\n"
                             "  rotation Spine 0 0 0 0\n"
                             "  rotation Spine 1 90 0 0\n"
                             "  position Hips 0 0 1 0\n"
                             "  position Hips 0.5 0 2 0\n"
                             "  scale Head 0 1 1 1\n"
                             "  scale Head 1 2 3 4\n"
                             "  loop orientation positiony positionxz\n"
                             "  mirror\n"
                             "  cycleoffset 0.3\n"
                             "animatorclip Kick\n"
                             "  humanoid Body\n"
                             "  length 0.5\n"
                             "  rotation LeftUpperLeg 0 0 0 0\n"
                             "  rotation LeftUpperLeg 0.5 -60 0 0\n"
                             "  loop\n"
                             "animatorcontroller Kicking\n"
                             "  state Kick clip Kick\n";
    WrittenLevel level(text);
    ASSERT_TRUE(level.Written()) << level.Error();

    // The generic clip: per game object its rotation (x, y, z, w), position and scale curves, in the
    // order the objects are first keyed, sampled at 30 Hz.
    AnimationClip* sway = level.Find<AnimationClip>("Sway");
    ASSERT_NE(nullptr, sway);
    ASSERT_NE(nullptr, sway->GetRuntimeAsset());
    EXPECT_FALSE(sway->IsHumanMotion());
    const gaitrix::animation::ClipMuscleConstant& swayMuscle = *sway->GetRuntimeAsset();
    const gaitrix::animation::Clip& swayClip = *swayMuscle.m_Clip;
    ASSERT_EQ(10u, swayClip.m_Binding->m_Count);
    const struct
    {
        const char* object;
        gaitrix::eString first;
        uint32_t count;
    } bindings[] = {{"Spine", gaitrix::eQuaternionX, 4}, {"Hips", gaitrix::ePositionX, 3}, {"Head", gaitrix::eScaleX, 3}};
    std::vector<Field> fields;
    uint32_t curve = 0;
    for (const auto& binding : bindings)
        for (uint32_t c = 0; c < binding.count; ++c, ++curve)
        {
            const std::string label = std::string(binding.object) + " curve " + std::to_string(c);
            fields.push_back({label + " object", double(swayClip.m_Binding->m_ValueArray[curve].m_ID), double(processCRC32(binding.object))});
            fields.push_back({label + " attribute", double(swayClip.m_Binding->m_ValueArray[curve].m_TypeID),
                              double(gaitrix::CRCKey(gaitrix::eString(binding.first + c)))});
        }
    const gaitrix::animation::DenseClip& dense = swayClip.m_DenseClip;
    fields.push_back({"sample rate", dense.m_SampleRate, 30});
    fields.push_back({"frames", double(dense.m_FrameCount), 31});
    fields.push_back({"curves", double(dense.m_CurveCount), 10});
    fields.push_back({"stop time", swayMuscle.m_StopTime, 1});
    fields.push_back({"loop blend", double(swayMuscle.m_LoopBlend), 1});
    fields.push_back({"loop orientation", double(swayMuscle.m_LoopBlendOrientation), 1});
    fields.push_back({"loop position y", double(swayMuscle.m_LoopBlendPositionY), 1});
    fields.push_back({"loop position xz", double(swayMuscle.m_LoopBlendPositionXZ), 1});
    fields.push_back({"mirror", double(swayMuscle.m_Mirror), 1});
    fields.push_back({"cycle offset", swayMuscle.m_CycleOffset, double(0.3F)});
    ExpectFields(fields);
    // Samples: 90 degrees about x at the end; the position straight to its key, then held; the scale halfway.
    auto sample = [&](int frame, int c) { return double(dense.m_SampleArray[frame * int(dense.m_CurveCount) + c]); };
    const std::vector<Field> samples = {
        {"spine x at 0", sample(0, 0), 0.0},         {"spine w at 0", sample(0, 3), 1.0},
        {"spine x at 1", sample(30, 0), std::sin(std::acos(-1.0) / 4)}, {"spine w at 1", sample(30, 3), std::cos(std::acos(-1.0) / 4)},
        {"hips y at 0.25", sample(7, 5), 1.0 + 7.0 / 15.0}, {"hips y at 0.5", sample(15, 5), 2.0}, {"hips y at 1", sample(30, 5), 2.0},
        {"head x at 0.5", sample(15, 7), 1.5},       {"head y at 0.5", sample(15, 8), 2.0},  {"head z at 0.5", sample(15, 9), 2.5},
    };
    ExpectFields(samples, 1e-5);

    // The humanoid avatar: its bone map, its limit and its tuning as the player reads them back.
    Avatar* body = level.Find<Avatar>("Body");
    ASSERT_NE(nullptr, body);
    ASSERT_TRUE(body->IsHuman());
    HumanDescription human;
    AvatarBuilder::AvatarToHumanDescription(*body, human);
    std::map<std::string, std::string> bones;
    const HumanBone* head = nullptr;
    for (const HumanBone& bone : human.m_Human)
    {
        bones[bone.m_HumanName] = bone.m_BoneName;
        head = bone.m_HumanName == "Head" ? &bone : head;
    }
    for (const RigNode& node : kRig)
        if (node.bone != nullptr)
        {
            std::string name = node.bone;
            if (name.rfind("LeftIndex", 0) == 0)
                name = name == "LeftIndexProximal" ? "Left Index Proximal" : "Left Index Intermediate";
            EXPECT_EQ(node.name, bones[name]) << name;
        }
    ASSERT_NE(nullptr, head);
    const std::vector<Field> limits = {
        {"min x", head->m_Limit.m_Min.x, -50}, {"min y", head->m_Limit.m_Min.y, -40}, {"min z", head->m_Limit.m_Min.z, -30},
        {"max x", head->m_Limit.m_Max.x, 70},  {"max y", head->m_Limit.m_Max.y, 60},  {"max z", head->m_Limit.m_Max.z, 20},
    };
    ExpectFields(limits, 1e-3);
    const gaitrix::human::Human& constant = *body->GetAsset()->m_Human;
    const std::vector<Field> tuning = {
        {"arm twist", constant.m_ArmTwist, 0.25},   {"forearm twist", constant.m_ForeArmTwist, 0.3}, {"upper leg twist", constant.m_UpperLegTwist, 0.35},
        {"leg twist", constant.m_LegTwist, 0.4},    {"arm stretch", constant.m_ArmStretch, 0.1},     {"leg stretch", constant.m_LegStretch, 0.15},
        {"feet spacing", constant.m_FeetSpacing, 0.2}, {"left hand", double(constant.m_HasLeftHand), 1}, {"right hand", double(constant.m_HasRightHand), 0},
    };
    ExpectFields(tuning, 1e-6);

    // The humanoid clip: the body, goals and muscles (curves 7..93) and the left hand's fingers (94..113),
    // named as the muscle curves are. Standing, the two legs' front-back muscles agree; raising the left
    // thigh moves its muscle alone.
    AnimationClip* kick = level.Find<AnimationClip>("Kick");
    ASSERT_NE(nullptr, kick);
    ASSERT_NE(nullptr, kick->GetRuntimeAsset());
    EXPECT_TRUE(kick->IsHumanMotion());
    const gaitrix::animation::ClipMuscleConstant& kickMuscle = *kick->GetRuntimeAsset();
    const gaitrix::animation::Clip& kickClip = *kickMuscle.m_Clip;
    ASSERT_EQ(87u + 20u, kickClip.m_Binding->m_Count);
    int frontBack = -1, rightFrontBack = -1;
    for (uint32_t c = 0; c < kickClip.m_Binding->m_Count; ++c)
    {
        const int32_t index = int32_t(c) + 7;
        EXPECT_EQ(processCRC32(gaitrix::animation::GetMuscleCurveName(index)), kickClip.m_Binding->m_ValueArray[c].m_ID) << index;
        EXPECT_EQ(0u, kickClip.m_Binding->m_ValueArray[c].m_TypeID) << index;
        if (std::string(gaitrix::animation::GetMuscleCurveName(index)) == "Left Upper Leg Front-Back")
            frontBack = int(c);
        if (std::string(gaitrix::animation::GetMuscleCurveName(index)) == "Right Upper Leg Front-Back")
            rightFrontBack = int(c);
    }
    ASSERT_GE(frontBack, 0);
    ASSERT_GE(rightFrontBack, 0);
    const gaitrix::animation::DenseClip& kickDense = kickClip.m_DenseClip;
    ASSERT_EQ(16, kickDense.m_FrameCount);
    const float* first = &kickDense.m_SampleArray[0];
    const float* last = &kickDense.m_SampleArray[15 * kickDense.m_CurveCount];
    EXPECT_NEAR(first[rightFrontBack], first[frontBack], 1e-4F) << "standing";
    EXPECT_GT(std::fabs(last[frontBack] - first[frontBack]), 0.5F) << "the thigh turned 60 degrees";
    EXPECT_EQ(first[rightFrontBack], last[rightFrontBack]);
    EXPECT_TRUE(kickMuscle.m_LoopBlend);
    EXPECT_FALSE(kickMuscle.m_LoopBlendOrientation);
    EXPECT_FALSE(kickMuscle.m_Mirror);

    // The animator at the top of the rig plays through the humanoid.
    Animator* animator = level.Find<Animator>("Rig");
    ASSERT_NE(nullptr, animator);
    EXPECT_EQ(body, animator->GetAvatar());
    EXPECT_EQ(0, animator->GetCullingMode());
}

// The stored bytes of an animator clip's head and of its loop flags at the end, laid out by hand: the
// name, the type (2 generic), no legacy curves, 30 Hz, the wrap mode and the bounds; the muscle clip ends
// with mirror, loop blend and its three root flags, the three keep-original flags (the height kept by
// default) and the height from feet, then no events.
TEST(AnimatorDescription, ClipStoredBytesMatchTheHandLayout)
{
    SceneAnimatorClipDescription description;
    description.name = "Turn";
    description.rotationKeys = {{"Arm", 0.0F, {0.0F, 0.0F, 0.0F}}, {"Arm", 1.0F, {90.0F, 0.0F, 0.0F}}};
    description.loop = true;
    description.loopPositionY = true;
    description.mirror = true;
    std::vector<Object*> made;
    std::string error;
    AnimationClip* clip = MakeAnimatorClip(description, made, error);
    ASSERT_NE(nullptr, clip) << error;
    const std::vector<uint8_t> bytes = WriteObjectBytes(*clip);
    ASSERT_GT(bytes.size(), 100u);
    ByteTable head;
    head.At(0, 4, 4).At(4, 'T', 1).At(5, 'u', 1).At(6, 'r', 1).At(7, 'n', 1);
    head.At(8, 2, 4);                   // m_AnimationType
    head.At(12, 0, 1).Size(16);         // m_Compressed, aligned
    for (size_t curves = 16; curves < 36; curves += 4)
        head.At(curves, 0, 4);          // rotation, compressed rotation, position, scale and float curves
    head.F32(36, 30.0F).At(40, 0, 4);   // m_SampleRate, m_WrapMode
    for (size_t bound = 44; bound < 68; bound += 4)
        head.F32(bound, 0.0F);          // m_Bounds: centre and extent
    EXPECT_EQ(head.out, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 68));
    ByteTable tail;
    tail.At(0, 1, 1).At(1, 1, 1).At(2, 0, 1).At(3, 1, 1).At(4, 0, 1);  // mirror, loop blend, orientation, position y, position xz
    tail.At(5, 0, 1).At(6, 1, 1).At(7, 0, 1).At(8, 0, 1).Size(12);     // keep original: orientation, y (set), xz; height from feet; aligned
    tail.At(12, 0, 4);                                                 // m_Events
    EXPECT_EQ(tail.out, std::vector<uint8_t>(bytes.end() - 16, bytes.end()));
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroySingleObject(*it);
}

// ---- Legacy animations

// Legacy curves of a game object below the animated one and of float fields, with each tangent mode and
// wrap mode, read back from the data folder.
TEST(AnimatorDescription, LegacyCurvesReadBackAsDescribed)
{
    const char* const text =
        "gameobject Door\n"
        "  script Game.dll Game.Hinge\n"
        "  animation Swing wrap 2 manual\n"
        "  animationevent 0.25 Creak\n"
        "  animationcurve position pre 2 post 4 of Handle\n"
        "  key 0 0 0 0\n"
        "  key 1 1 2 3 linear\n"
        "  key 2 3 2 1 smooth\n"
        "  key 4 3 2 1 constant\n"
        "  animationcurve scale of Handle\n"
        "  key 0 1 1 1 flat\n"
        "  key 1 2 2 2 slopes 1 2 3 4 5 6\n"
        "  animationcurve rotation post 2 of Knob\n"
        "  key 0 0 0 0\n"
        "  key 1 0 200 0\n"
        "  animationcurve float Game.Hinge m_Angle pre 8 post 1\n"
        "  key 0 10\n"
        "  key 0.5 20 slopes -1 7\n"
        "  animationcurve float Transform m_LocalScale.y\n"
        "  key 0 1 constant\n"
        "  key 1 2\n"
        "gameobject Handle\n"
        "  parent Door\n"
        "gameobject Knob\n"
        "  parent Handle\n";
    WrittenLevel level(text);
    ASSERT_TRUE(level.Written()) << level.Error();
    Animation* animation = level.Find<Animation>("Door");
    ASSERT_NE(nullptr, animation);
    AnimationClip* clip = animation->GetClip();
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("Swing", clip->GetName());
    EXPECT_EQ(2, clip->GetWrapMode());
    EXPECT_FALSE(animation->GetPlayAutomatically());
    ASSERT_EQ(1u, clip->GetEvents().size());
    EXPECT_FLOAT_EQ(0.25F, clip->GetEvents()[0].time);
    EXPECT_EQ("Creak", clip->GetEvents()[0].functionName);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    ASSERT_EQ(1u, clip->GetScaleCurves().size());
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    ASSERT_EQ(2u, clip->GetFloatCurves().size());
    const float inf = std::numeric_limits<float>::infinity();

    // Position: linear keeps each side's secant, smooth their mean, constant steps; the ends take the one
    // secant they have.
    const auto& position = clip->GetPositionCurves()[0];
    EXPECT_EQ("Handle", position.path);
    ASSERT_EQ(4, position.curve.GetKeyCount());
    std::vector<Field> fields = {
        {"position pre wrap", double(position.curve.GetPreInfinity()), 2},
        {"position post wrap", double(position.curve.GetPostInfinity()), 4},
    };
    // Per key: time, value x, in and out slope of x and of z.
    const double keys[][6] = {
        {0, 0, 1, 1, 3, 3},          // smooth at the start: the secant to the next key
        {1, 1, 1, 2, 3, -2},         // linear: (1 - 0) / 1 before, (3 - 1) / 1 after; z: 3, then (1 - 3) / 1
        {2, 3, 1, 1, -1, -1},        // smooth: the mean of the secants 2 and 0; z: of -2 and 0
        {4, 3, inf, inf, inf, inf},  // constant
    };
    for (int k = 0; k < 4; ++k)
    {
        const auto& key = position.curve.GetKey(k);
        const std::string label = "position key " + std::to_string(k);
        fields.push_back({label + " time", key.time, keys[k][0]});
        fields.push_back({label + " x", key.value.x, keys[k][1]});
        fields.push_back({label + " in x", key.inSlope.x, keys[k][2]});
        fields.push_back({label + " out x", key.outSlope.x, keys[k][3]});
        fields.push_back({label + " in z", key.inSlope.z, keys[k][4]});
        fields.push_back({label + " out z", key.outSlope.z, keys[k][5]});
    }
    // Scale: flat, then the slopes given; the default wrap holds the ends.
    const auto& scale = clip->GetScaleCurves()[0];
    EXPECT_EQ("Handle", scale.path);
    ASSERT_EQ(2, scale.curve.GetKeyCount());
    fields.push_back({"scale pre wrap", double(scale.curve.GetPreInfinity()), 8});
    fields.push_back({"scale key 0 in", scale.curve.GetKey(0).inSlope.y, 0});
    fields.push_back({"scale key 0 out", scale.curve.GetKey(0).outSlope.y, 0});
    fields.push_back({"scale key 1 in x", scale.curve.GetKey(1).inSlope.x, 1});
    fields.push_back({"scale key 1 in z", scale.curve.GetKey(1).inSlope.z, 3});
    fields.push_back({"scale key 1 out y", scale.curve.GetKey(1).outSlope.y, 5});
    // Rotation: 200 degrees about y taken the short way (-160 degrees), at the grandchild's path.
    const auto& rotation = clip->GetRotationCurves()[0];
    EXPECT_EQ("Handle/Knob", rotation.path);
    ASSERT_EQ(2, rotation.curve.GetKeyCount());
    const Quaternionf turned = rotation.curve.GetKey(1).value;
    fields.push_back({"rotation post wrap", double(rotation.curve.GetPostInfinity()), 2});
    fields.push_back({"rotation y", std::fabs(turned.y), std::sin(100.0 * std::acos(-1.0) / 180.0)});
    fields.push_back({"rotation short way", double(turned.w > 0.0F), 1});
    ExpectFields(fields, 1e-5);

    // Float curves of the script's field and of the transform's scale, on the animated game object.
    const auto& hinge = clip->GetFloatCurves()[0];
    EXPECT_EQ("", hinge.path);
    EXPECT_EQ("m_Angle", hinge.attribute);
    EXPECT_EQ(ClassID(RiduRerereviz), hinge.classID);
    MonoScript* script = hinge.script;
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Game.Hinge", script->GetScriptFullClassName());
    ASSERT_EQ(2, hinge.curve.GetKeyCount());
    const std::vector<Field> hingeFields = {
        {"hinge pre wrap", double(hinge.curve.GetPreInfinity()), 8},     {"hinge post wrap", double(hinge.curve.GetPostInfinity()), 8},
        {"hinge key 0 value", hinge.curve.GetKey(0).value, 10},         {"hinge key 0 slope", hinge.curve.GetKey(0).outSlope, 20},
        {"hinge key 1 in", hinge.curve.GetKey(1).inSlope, -1},          {"hinge key 1 out", hinge.curve.GetKey(1).outSlope, 7},
    };
    ExpectFields(hingeFields, 1e-5);
    const auto& stretch = clip->GetFloatCurves()[1];
    EXPECT_EQ(ClassID(Transform), stretch.classID);
    EXPECT_EQ("m_LocalScale.y", stretch.attribute);
    EXPECT_TRUE(stretch.script.IsNull());
    EXPECT_EQ(inf, stretch.curve.GetKey(0).outSlope);
    AnimationCurve held = stretch.curve;
    EXPECT_FLOAT_EQ(1.0F, held.Evaluate(0.99F)) << "constant: held up to the next key";
}

// Clips of the description that several Animation components share, the further clips of an
// Animation for scripts to cross-fade, and events with their parameters, read back from the data folder.
TEST(AnimatorDescription, SharedLegacyClipsAndEventParametersReadBack)
{
    const char* const text =
        "animationclip Idle\n"
        "  wrap 2\n"
        "  animationcurve position of Hips\n"
        "  key 0 0 1 0\n"
        "  key 1 0 1.1 0\n"
        "  animationevent 0.5 Breathe string \"deep breath\" float 0.25 int 3 object Walk\n"
        "  animationevent 0.75 Look object Twin\n"
        "animationclip Walk\n"
        "  wrap 2\n"
        "  rotationkey 0 0 0 0\n"
        "  rotationkey 1 0 90 0\n"
        "gameobject Hero\n"
        "  animation Idle\n"
        "  animationclips Walk Idle\n"
        "gameobject Hips\n"
        "  parent Hero\n"
        "gameobject Twin\n"
        "  animation Idle manual\n";
    WrittenLevel level(text);
    ASSERT_TRUE(level.Written()) << level.Error();
    Animation* hero = level.Find<Animation>("Hero");
    Animation* twin = level.Find<Animation>("Twin");
    ASSERT_TRUE(hero != nullptr && twin != nullptr);
    AnimationClip* idle = hero->GetClip();
    ASSERT_NE(nullptr, idle);
    EXPECT_STREQ("Idle", idle->GetName());
    EXPECT_EQ(2, idle->GetWrapMode());
    // One clip for both, and the clip list without the default twice.
    EXPECT_EQ(idle, static_cast<AnimationClip*>(twin->GetClip()));
    ASSERT_EQ(2, hero->GetClipCount());
    EXPECT_EQ(idle, static_cast<AnimationClip*>(hero->GetClips()[0]));
    AnimationClip* walk = hero->GetClips()[1];
    ASSERT_NE(nullptr, walk);
    EXPECT_STREQ("Walk", walk->GetName());
    EXPECT_EQ(1u, walk->GetRotationCurves().size());
    ASSERT_EQ(1u, idle->GetPositionCurves().size());
    EXPECT_EQ("Hips", idle->GetPositionCurves()[0].path);
    ASSERT_EQ(2u, idle->GetEvents().size());
    const AnimationEvent& breathe = idle->GetEvents()[0];
    EXPECT_EQ("Breathe", breathe.functionName);
    EXPECT_EQ("deep breath", breathe.data);
    EXPECT_FLOAT_EQ(0.25F, breathe.floatParameter);
    EXPECT_EQ(3, breathe.intParameter);
    EXPECT_EQ(walk, static_cast<Object*>(breathe.objectReferenceParameter));
    EXPECT_EQ(level.Find<Nerin::GameObject>("Twin"), static_cast<Object*>(idle->GetEvents()[1].objectReferenceParameter));
}

// ---- Made clips played

// A made clip binds the object's rotation curves, and an animator playing a made controller turns the
// object as the keys say; a bool condition switches the state. The clip turns "Arm" about x to 90
// degrees and back over its one second; it loops, so at 1.25 s the arm is halfway up again.
TEST(AnimatorDescription, MadeClipAndControllerPlayOnAnAnimator)
{
    SceneAnimatorClipDescription turn;
    turn.name = "Turn";
    turn.rotationKeys = {{"Arm", 0.0F, {0.0F, 0.0F, 0.0F}}, {"Arm", 0.5F, {90.0F, 0.0F, 0.0F}}, {"Arm", 1.0F, {0.0F, 0.0F, 0.0F}}};
    turn.loop = true;
    SceneAnimatorControllerDescription brain;
    brain.name = "Brain";
    brain.parameters.push_back({SceneAnimatorParameter::Bool, "Go", {0.0F}});
    SceneAnimatorLayer& layer = brain.layers.emplace_back();
    layer.states.emplace_back().name = "Rest";
    layer.states.emplace_back().name = "Turning";
    layer.states.back().clip = "Turn";
    SceneAnimatorTransition go;
    go.from = "Rest";
    go.to = "Turning";
    go.conditions.push_back({SceneAnimatorCondition::If, "Go", 0.0F});
    layer.transitions.push_back(go);

    std::vector<Object*> made;
    std::string error;
    AnimationClip* clip = MakeAnimatorClip(turn, made, error);
    ASSERT_NE(nullptr, clip) << error;
    EXPECT_EQ(nullptr, MakeAnimatorController(brain, {}, made, error)) << "the clip is not among the given ones";
    EXPECT_EQ("the state \"Turning\" of \"Brain\" plays \"Turn\", which is not an animator clip of the description", error);
    SceneAnimatorControllerDescription wrong = brain;
    wrong.layers[0].transitions[0].conditions[0].parameter = "Stop";
    EXPECT_EQ(nullptr, MakeAnimatorController(wrong, {{"Turn", clip}}, made, error));
    EXPECT_EQ("the transition \"Rest\" -> \"Turning\" of \"Brain\" names \"Stop\", which is not one of its bool parameters", error);
    AnimatorController* controller = MakeAnimatorController(brain, {{"Turn", clip}}, made, error);
    ASSERT_NE(nullptr, controller) << error;

    Nerin::GameObject* root = CreateGameObject("Post", "Transform", "Animator", nullptr);
    Nerin::GameObject* arm = CreateGameObject("Arm", "Transform", nullptr);
    arm->QueryTransform()->SetParent(root->QueryTransform());
    Avatar* avatar = AvatarBuilder::BuildGenericAvatar(*root, "");
    Animator& animator = *root->QueryComponent<Animator>();
    animator.SetCullingMode(Animator::kCullingAlwaysAnimate);
    animator.SetAvatar(avatar);
    animator.SetAnimatorController(controller);
    ASSERT_TRUE(animator.IsInitialize());
    animator.Update(0.1F);
    EXPECT_EQ("Rest", animator.GetAnimatorStateName(0, true));
    EXPECT_FLOAT_EQ(1.0F, arm->QueryTransform()->GetLocalRotation().w) << "no clip: the arm stays";
    ASSERT_EQ(Animator::kParameterMatchesType, animator.SetBool(processCRC32("Go"), true));
    animator.Update(0.0F);
    animator.Update(0.25F);
    EXPECT_EQ("Turning", animator.GetAnimatorStateName(0, true));
    // Linear between the keys' quaternions (0, 0, 0, 1) and (sin 45, 0, 0, cos 45), then normalised:
    // halfway at a quarter and at one and a quarter cycles.
    const double x = 0.5 * std::sin(std::acos(-1.0) / 4.0), w = 0.5 + 0.5 * std::cos(std::acos(-1.0) / 4.0);
    const double n = std::sqrt(x * x + w * w);
    EXPECT_NEAR(x / n, arm->QueryTransform()->GetLocalRotation().x, 2e-3);
    animator.Update(1.0F);
    Animator::StateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
    EXPECT_NEAR(1.25, info.normalizedTime, 1e-4);
    EXPECT_NEAR(x / n, arm->QueryTransform()->GetLocalRotation().x, 2e-3) << "the clip loops";
    EXPECT_NEAR(w / n, arm->QueryTransform()->GetLocalRotation().w, 2e-3);

    DestroyObjectHighLevel(root, true);
    DestroySingleObject(avatar);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroySingleObject(*it);
}

// ---- Refused lines

TEST(AnimatorDescription, RefusesBadLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"avatar\n", "line 1: an avatar needs a name"},
        {"avatar A\navatar A\n", "line 2: the avatar name \"A\" is used twice"},
        {"avatar A\n  skeleton\n", "line 2: skeleton names at least one game object"},
        {"avatar A\n  bones B\n", "line 2: unknown avatar property \"bones\""},
        {"avatar A\n  humanoid\n", "line 2: humanoid needs the game object at the top of the character"},
        {"gameobject G\navatar A\n  skeleton G\n  humanoid G\n", "line 4: an avatar is generic (skeleton) or humanoid, not both"},
        {"avatar A\n  bone Tail G\n", "line 2: bone needs the name of a human bone (\"Hips\", \"LeftUpperLeg\", \"LeftThumbProximal\", ...), not \"Tail\""},
        {"gameobject G\navatar A\n  bone Hips G\n  bone Hips G\n", "line 4: the human bone \"Hips\" is mapped twice"},
        {"avatar A\n  limit Hips 0 0 0 1 1 1\n", "line 2: limit names \"Hips\", which no earlier bone line maps"},
        {"gameobject G\navatar A\n  bone Hips G\n  limit Hips 0 0 0 1 1\n", "line 4: limit needs a human bone, three minimum and three maximum angles in degrees"},
        {"avatar A\n  tuning armtwist\n", "line 2: tuning takes armtwist, forearmtwist, upperlegtwist, legtwist, armstretch, legstretch or feetspacing, and a number"},
        {"avatar A\n  humanoid Nobody\n", "line 2: \"Nobody\" is not a game object of the description"},
        {"animatorcontroller\n", "line 1: an animatorcontroller needs a name"},
        {"animatorcontroller C\n  parameter trigger V\n", "line 2: parameter needs a type (float, int, bool or vector) and a name"},
        {"animatorcontroller C\n  parameter float V x\n", "line 2: parameter needs a type, a name and at most one finite default"},
        {"animatorcontroller C\n  parameter int V 1.5\n", "line 2: parameter needs a type, a name and at most one finite default (a whole number)"},
        {"animatorcontroller C\n  parameter vector V 1 2 3 4 5\n", "line 2: parameter needs a type, a name and at most four finite defaults"},
        {"animatorcontroller C\n  parameter bool V\n  parameter float V\n", "line 3: the parameter \"V\" is described twice"},
        {"animatorcontroller C\n  layer\n", "line 2: layer needs a name"},
        {"animatorcontroller C\n  layer L weight\n", "line 2: layer takes weight <w>, additive and ikpass <0|1>"},
        {"animatorcontroller C\n  layer L\n  layer L\n", "line 3: the layer \"L\" is described twice"},
        {"animatorcontroller C\n  bodymask tail\n",
         "line 2: bodymask takes root, body, head, leftleg, rightleg, leftarm, rightarm, leftfingers and rightfingers, not \"tail\""},
        {"animatorcontroller C\n  mask -1 G\n", "line 2: mask needs a weight of at least 0 and a game object"},
        {"animatorcontroller C\n  state\n", "line 2: state needs a name"},
        {"animatorcontroller C\n  state \"Open\n", "line 2: state needs a name"},
        {"animatorcontroller C\n  state S speed\n",
         "line 2: state takes speed <s>, cycleoffset <c>, mirror, ikonfeet <0|1>, loop, tag <tag>, and clip <clip> or tree <blendtree>"},
        {"animatorcontroller C\n  state S clip K tree T\n",
         "line 2: state takes speed <s>, cycleoffset <c>, mirror, ikonfeet <0|1>, loop, tag <tag>, and clip <clip> or tree <blendtree>"},
        {"animatorcontroller C\n  state S\n  state S\n", "line 3: the state \"S\" is described twice in the layer \"Base Layer\""},
        {"animatorcontroller C\n  state S clip K\n", "line 2: the state \"S\" plays \"K\", which is not an animator clip of the description"},
        {"animatorcontroller C\n  state S tree T\n", "line 2: the state \"S\" plays \"T\", which is not a blend tree of the description"},
        {"animatorcontroller C\n  transition S\n", "line 2: transition needs the names of two states"},
        {"animatorcontroller C\n  anystate\n", "line 2: anystate needs the name of a state"},
        {"animatorcontroller C\n  transition S T if\n", "line 2: if needs the name of a bool parameter"},
        {"animatorcontroller C\n  transition S T greater P\n", "line 2: greater needs the name of a parameter and a finite number"},
        {"animatorcontroller C\n  transition S T equals P 0.5\n", "line 2: equals needs the name of a parameter and a whole number"},
        {"animatorcontroller C\n  transition S T duration -1\n",
         "line 2: transition takes exittime <t>, duration <d> and offset <o> (each at least 0), atomic <0|1>, name <name>, if <bool>, ifnot <bool>, "
         "greater <parameter> <v>, less <parameter> <v>, equals <parameter> <n> and notequal <parameter> <n>"},
        {"animatorcontroller C\n  flag\n", "line 2: unknown animatorcontroller property \"flag\""},
        {"blendtree B\n  node N 3d P\n",
         "line 2: node needs a name, a blend type (1d, simpledirectional, freeformdirectional or freeformcartesian) and its float parameter (two for the 2D types)"},
        {"blendtree B\n  node N simpledirectional P\n",
         "line 2: node needs a name, a blend type (1d, simpledirectional, freeformdirectional or freeformcartesian) and its float parameter (two for the 2D types)"},
        {"blendtree B\n  node N 1d P\n  node N 1d P\n", "line 3: the node \"N\" is described twice"},
        {"blendtree B\n  motion N K 0\n", "line 2: motion needs the name of a node described before it, not \"N\""},
        {"blendtree B\n  node N simpledirectional P Q\n  child N M 1\n", "line 3: child needs a node, a node and its position (two numbers)"},
        {"blendtree B\n  node N 1d P\n  motion N K\n", "line 3: motion needs a node, an animator clip and its threshold"},
        {"blendtree B\n  node N 1d P\n  child N M 0 mirror\n", "line 3: child takes no options"},
        {"animatorclip K\n  position A 0 0 0 0\nblendtree B\n  node N 1d P\n  motion N K 0 backwards\n",
         "line 5: motion takes reverse, mirror and cycleoffset <c>"},
        {"blendtree B\n  node N 1d P\n  motion N K 0\n", "line 3: the blend tree \"B\" plays \"K\", which is not an animator clip of the description"},
        {"animatorclip\n", "line 1: an animatorclip needs a name"},
        {"animatorclip K\nanimatorclip K\n", "line 2: the animatorclip name \"K\" is used twice"},
        {"animatorclip K\n  length 0\n", "line 2: length needs one positive number of seconds, at most 559240"},
        {"animatorclip K\n  length 559241\n", "line 2: length needs one positive number of seconds, at most 559240"},
        {"animatorclip K\n  rotation Arm 0 1 2\n", "line 2: rotation needs a game object, a time of at least 0 and three Euler angles"},
        {"animatorclip K\n  scale Arm -1 1 1 1\n", "line 2: scale needs a game object, a time of at least 0 and a scale"},
        {"animatorclip K\n  rotation Arm 1 0 0 0\n  rotation Arm 0.5 0 0 0\n", "line 3: the rotation keys of \"Arm\" must follow each other in time"},
        {"animatorclip K\n  loop always\n", "line 2: loop takes orientation, positiony and positionxz"},
        {"animatorclip K\n  cycleoffset\n", "line 2: cycleoffset needs one finite number"},
        {"animatorclip K\n  humanoid A\n", "line 2: the animator clip \"K\" names \"A\", which is not an avatar of the description"},
        {"animatorclip K\n  bend\n", "line 2: unknown animatorclip property \"bend\""},
        {"gameobject G\n  animator A\n", "line 2: animator needs the names of an avatar and of an animator controller"},
        {"gameobject G\n  animator A C culling 2\n", "line 2: animator takes culling <0|1>, rootmotion <true|false> and update <normal|physics>"},
        {"gameobject G\n  animator A C rootmotion off\n", "line 2: animator takes culling <0|1>, rootmotion <true|false> and update <normal|physics>"},
        {"gameobject G\n  animator A C update\n", "line 2: animator takes culling <0|1>, rootmotion <true|false> and update <normal|physics>"},
        {"animatorcontroller C\n  statenames long\n", "line 2: statenames is short or path"},
        {"gameobject G\n  animationclips Walk\n", "line 2: animationclips follows the animation line whose clips it adds"},
        {"gameobject G\n  animation Idle\n  animationclips Walk\n", "line 3: \"Walk\" is not an animationclip of the description"},
        {"gameobject G\n  animation Idle\n  animationevent 1 Step float fast\n",
         "line 3: animationevent takes string <text>, float <number>, int <whole number> and object <name> after its function"},
        {"gameobject G\n  animation Idle\n  animationevent 1 Step int 1.5\n",
         "line 3: animationevent takes string <text>, float <number>, int <whole number> and object <name> after its function"},
        {"gameobject G\n  animation Idle\n  animationevent 1 Step colour red\n",
         "line 3: animationevent takes string <text>, float <number>, int <whole number> and object <name> after its function"},
        {"animationclip Walk\n  animationcurve position of /Hips\n",
         "line 2: of needs the path of a game object below the animated one (names joined by '/')"},
        {"animationclip Walk\n  wrap 3\n", "line 2: a clip's wrap mode is 0, 1, 2, 4 or 8"},
        {"animationclip Walk\nanimationclip Walk\n", "line 2: the animationclip name \"Walk\" is used twice"},
        {"gameobject G\n  animator A C\n  animator A C\n", "line 3: a game object has one animator"},
        {"gameobject G\n  animationcurve position\n", "line 2: animationcurve needs an earlier animation line"},
        {"gameobject G\n  animation A\n  animationcurve spin\n", "line 3: animationcurve needs a kind: position, rotation, scale or float"},
        {"gameobject G\n  animation A\n  animationcurve float Light\n",
         "line 3: a float animationcurve needs the class of a script or component and the name of its field"},
        {"gameobject G\n  animation A\n  animationcurve position pre 3\n",
         "line 3: animationcurve takes pre <mode> and post <mode> (0, 1, 2, 4 or 8), then of <gameobject>"},
        {"gameobject G\n  animation A\n  animationcurve position of H/I\n", "line 3: of needs the name of a game object (without a '/')"},
        {"gameobject G\n  animation A\n  animationcurve position of Nobody\n", "line 3: \"Nobody\" is not a game object of the description"},
        {"gameobject G\n  animation A\n  animationcurve scale\n  animationcurve scale of G\n", "line 4: the clip has that curve already"},
        {"gameobject G\n  animation A\n  rotationkey 0 0 0 0\n  animationcurve rotation\n",
         "line 4: the game object's rotation is animated by its rotationkey lines already"},
        {"gameobject G\n  animation A\n  key 0 1 2 3\n", "line 3: key needs an earlier animationcurve line"},
        {"gameobject G\n  animation A\n  animationcurve position\n  key 0 1 2\n", "line 4: key needs a time of 0 or more and three values"},
        {"gameobject G\n  animation A\n  animationcurve float Light m_Intensity\n  key -1 1\n", "line 4: key needs a time of 0 or more and a value"},
        {"gameobject G\n  animation A\n  animationcurve position\n  key 0 1 2 3 curvy\n",
         "line 4: a key's tangent is smooth, linear, constant, flat or slopes <in> <out>"},
        {"gameobject G\n  animation A\n  animationcurve rotation\n  key 0 1 2 3 slopes 0 0 0 0 0 0\n",
         "line 4: slopes are given for position, scale and float curves only"},
        {"gameobject G\n  animation A\n  animationcurve scale\n  key 0 1 2 3 slopes 0 0 0 0 0\n", "line 4: slopes needs three in and three out slopes"},
        {"gameobject G\n  animation A\n  animationcurve scale\n  key 0 1 2 3 flat 4\n", "line 4: key takes a time, three values and a tangent"},
        {"gameobject G\n  animation A\n  animationcurve scale\n  key 1 1 2 3\n  key 1 1 2 3\n", "line 5: the keys of a curve go forward in time"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}

// Descriptions that parse but name what they cannot make: refused when written, with the reason.
TEST(AnimatorDescription, RefusesDescriptionsItCannotMake)
{
    const std::string clip = "animatorclip K\n  rotation Arm 0 0 0 0\n";
    const std::string rig = RigDescription();
    const struct
    {
        std::string text;
        const char* error;
    } cases[] = {
        {"gameobject Top\ngameobject Arm\n  parent Top\navatar A\n  humanoid Arm\n",
         "the avatar \"A\" is built over \"Arm\", which must be at the top of its hierarchy (it has a parent)"},
        {"gameobject Top\ngameobject Other\navatar A\n  humanoid Top\n  bone Hips Other\n",
         "the avatar \"A\" maps \"Hips\" to \"Other\", which is not a game object below \"Top\""},
        {"gameobject Top\ngameobject Hips\n  parent Top\navatar A\n  humanoid Top\n  bone Hips Hips\n", nullptr},
        {"gameobject Top\navatar A\n  skeleton Top\n" + clip + "  humanoid A\n",
         "the animator clip \"K\" names \"A\", which is not a humanoid avatar of the description"},
        {rig + clip + "  humanoid Body\nanimatorcontroller Kicking\n  state S\n",
         "the animator clip \"K\" animates \"Arm\", which the avatar \"Body\" does not have"},
        {"animatorclip K\n  length 2\n", "the animator clip \"K\" has no key"},
        {"animatorcontroller C\n  layer L\n", "the layer \"L\" of the animator controller \"C\" has no state"},
        {clip + "animatorcontroller C\n  state Loco clip K\n  state Loco.Walk clip K\n",
         "\"Loco\" of the layer \"Base Layer\" of \"C\" is both a state and a sub-state machine"},
        {"animatorcontroller C\n  state S\n  transition S T\n", "the transition \"S\" -> \"T\" of \"C\" names a state it does not have"},
        {"animatorcontroller C\n  parameter float P\n  state S\n  transition S S if P\n",
         "the transition \"S\" -> \"S\" of \"C\" names \"P\", which is not one of its bool parameters"},
        {"animatorcontroller C\n  parameter bool P\n  state S\n  anystate S equals P 1\n",
         "the transition \"AnyState\" -> \"S\" of \"C\" names \"P\", which is not one of its int parameters"},
        {"animatorcontroller C\n  parameter bool P\n  state S\n  transition S S less P 1\n",
         "the transition \"S\" -> \"S\" of \"C\" names \"P\", which is not one of its float or int parameters"},
        {clip + "blendtree B\n  node N 1d P\n  motion N K 1\n  motion N K 0\nanimatorcontroller C\n  parameter float P\n  state S tree B\n",
         "the blend tree \"B\": the thresholds of the children of \"N\" must go up"},
        {clip + "blendtree B\n  node N 1d P\n  motion N K 1\nanimatorcontroller C\n  parameter int P\n  state S tree B\n",
         "the blend tree \"B\" of \"C\" blends by \"P\", which is not one of its float parameters"},
        {clip + "blendtree B\n  node N 1d P\n  child N M 1\n  node M 1d P\nanimatorcontroller C\n  parameter float P\n  state S tree B\n",
         "the blend tree \"B\" has no child below its node \"M\""},
        {clip + "blendtree B\n  node N 1d P\n  child N O 1\nanimatorcontroller C\n  parameter float P\n  state S tree B\n",
         "the blend tree \"B\" has no node \"O\""},
        {clip + "blendtree B\n  node N 1d P\n  child N M 0\n  node M 1d P\n  child M N 0\nanimatorcontroller C\n  parameter float P\n  state S tree B\n",
         "the blend tree \"B\" places its node \"N\" twice (a tree has no loops)"},
        {clip + "blendtree B\n  node N 1d P\n  motion N K 0\n  node M 1d P\n  motion M K 0\nanimatorcontroller C\n  parameter float P\n  state S tree B\n",
         "the blend tree \"B\" has a node \"M\" that is not below its root \"N\""},
        {"gameobject G\n  animation A\n  animationcurve position\n", "the animation curve of \"G\" has no key"},
        {"gameobject G\ngameobject H\n  animation A\n  animationcurve position of G\n  key 0 0 0 0\n",
         "the animation curve of \"H\" animates \"G\", which is not below it"},
        {"gameobject G\n  animation A\n  animationcurve float Game.Hinge m_Angle\n  key 0 0\n",
         "the animation curve of \"G\" animates Game.Hinge.m_Angle, and \"G\" has no script or component of that class"},
    };
    for (const auto& c : cases)
    {
        WrittenLevel level(c.text);
        if (c.error == nullptr)
        {
            EXPECT_FALSE(level.Written()) << c.text;
            EXPECT_NE(std::string::npos, level.Error().find("the avatar \"A\": ")) << level.Error();
            continue;
        }
        EXPECT_FALSE(level.Written()) << c.text;
        EXPECT_EQ(c.error, level.Error()) << c.text;
    }
}
