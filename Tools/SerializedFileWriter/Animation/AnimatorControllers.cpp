// Animator controllers of scene descriptions: the layers, their state machines with sub-state machines
// flattened, the states' blend trees and the parameters, compiled into the controller constant the
// player loads (AnimatorDescription.h).

#include <algorithm>
#include <set>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/TableOfStrings.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorDescription.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorStoredForm.h"

namespace
{
using namespace gaitrix;

// The controller stored as the loader reads it: name, blob size, constant, names, no clips, padding.
bool LoadController(AnimatorController& controller, const std::string& name, animation::ControllerConstant& constant, memory::Allocator& allocator,
                    TOSVector& names)
{
    BlobBuffer blob;
    BlobWrite sizer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    sizer.Transfer(constant, "Base");
    const SerializationByteArray bytes = AnimatorStoredBytes(allocator, [&](StreamedBinaryWrite<false>& out) {
        std::string storedName = name;
        uint32_t size = uint32_t(blob.size());
        RuntimeAnimatorController::AnimationClipVector clips;
        out.Transfer(storedName, "m_Name");
        out.Transfer(size, "m_ControllerSize");
        out.Transfer(constant, "m_Controller");
        out.Transfer(names, "m_TOS");
        out.Transfer(clips, "m_AnimationClips");
        out.Align();
    });
    return ReadAnimatorStoredBytes(controller, bytes) && controller.GetAsset() != nullptr;
}

// What one controller's build shares: its allocator, its names, its parameters and the clips its leaves
// play, in the order the animator binds them.
struct ControllerBuild
{
    ControllerBuild(const SceneAnimatorControllerDescription& description, const std::map<std::string, AnimationClip*>& clips,
                    const std::vector<SceneBlendTreeDescription>& trees, std::string& error)
        : description(description), clips(clips), trees(trees), error(error)
    {
    }

    const SceneAnimatorControllerDescription& description;
    const std::map<std::string, AnimationClip*>& clips;
    const std::vector<SceneBlendTreeDescription>& trees;
    memory::ChainedAllocator allocator{4096};
    TOSVector names;
    std::vector<AnimationClip*> playing;
    std::string& error;

    const SceneAnimatorParameter* Parameter(const std::string& name) const
    {
        for (const SceneAnimatorParameter& p : description.parameters)
            if (p.name == name)
                return &p;
        return nullptr;
    }
    bool NoMemory()
    {
        error = "no memory for the animator controller \"" + description.name + "\"";
        return false;
    }
    // A leaf playing the clip: its ID is its slot in the controller's clip list.
    animation::BlendTreeNodeConstant* Leaf(AnimationClip& clip, bool reverse, bool mirror, float cycleOffset)
    {
        const animation::ClipMuscleConstant& muscle = *clip.GetRuntimeAsset();
        const float length = muscle.m_StopTime - muscle.m_StartTime;
        playing.push_back(&clip);
        return animation::CreateBlendTreeNodeConstant(uint32_t(playing.size() - 1), reverse ? -length : length, mirror, cycleOffset, allocator);
    }
    AnimationClip* Clip(const std::string& name, const std::string& user)
    {
        const auto found = clips.find(name);
        if (found != clips.end())
            return found->second;
        error = user + " plays \"" + name + "\", which is not an animator clip of the description";
        return nullptr;
    }
};

// The tree's nodes laid out from the root, each node's children after it (breadth first), so that one
// pass in array order reaches every node after its parent; the leaves take their clip slots in that order.
animation::BlendTreeConstant* BuildTree(ControllerBuild& build, const SceneBlendTreeDescription& tree, const std::string& state)
{
    const std::string what = "the blend tree \"" + tree.name + "\"";
    auto nodeIndex = [&](const std::string& name) {
        for (size_t n = 0; n < tree.nodes.size(); ++n)
            if (tree.nodes[n].name == name)
                return int(n);
        return -1;
    };
    struct Item
    {
        int node;
        const SceneBlendTreeChild* leaf;
    };
    std::vector<Item> order{{0, nullptr}};
    std::vector<bool> placed(tree.nodes.size(), false);
    placed[0] = true;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (order[i].node < 0)
            continue;
        const SceneBlendTreeNode& node = tree.nodes[size_t(order[i].node)];
        if (node.children.empty())
            return build.error = what + " has no child below its node \"" + node.name + "\"", nullptr;
        for (const SceneBlendTreeChild& child : node.children)
        {
            if (!child.clip.empty())
            {
                order.push_back({-1, &child});
                continue;
            }
            const int n = nodeIndex(child.node);
            if (n < 0)
                return build.error = what + " has no node \"" + child.node + "\"", nullptr;
            if (placed[size_t(n)])
                return build.error = what + " places its node \"" + child.node + "\" twice (a tree has no loops)", nullptr;
            placed[size_t(n)] = true;
            order.push_back({n, nullptr});
        }
    }
    for (size_t n = 0; n < tree.nodes.size(); ++n)
        if (!placed[n])
            return build.error = what + " has a node \"" + tree.nodes[n].name + "\" that is not below its root \"" + tree.nodes[0].name + "\"", nullptr;

    std::vector<animation::BlendTreeNodeConstant*> nodes;
    std::vector<uint32_t> childIndices;
    for (size_t i = 0, next = 1; i < order.size(); ++i)
    {
        if (order[i].leaf != nullptr)
        {
            const SceneBlendTreeChild& leaf = *order[i].leaf;
            AnimationClip* clip = build.Clip(leaf.clip, what + " of the state \"" + state + "\"");
            if (clip == nullptr)
                return nullptr;
            nodes.push_back(build.Leaf(*clip, leaf.reverse, leaf.mirror, leaf.cycleOffset));
            if (nodes.back() == nullptr)
                return build.NoMemory(), nullptr;
            continue;
        }
        const SceneBlendTreeNode& node = tree.nodes[size_t(order[i].node)];
        for (const std::string* parameter : {&node.parameter, &node.parameterY})
        {
            const SceneAnimatorParameter* p = parameter->empty() ? nullptr : build.Parameter(*parameter);
            if (!parameter->empty() && (p == nullptr || p->type != SceneAnimatorParameter::Float))
                return build.error = what + " of \"" + build.description.name + "\" blends by \"" + *parameter +
                                     "\", which is not one of its float parameters",
                       nullptr;
        }
        const uint32_t count = uint32_t(node.children.size());
        childIndices.resize(count);
        for (uint32_t c = 0; c < count; ++c)
            childIndices[c] = uint32_t(next + c);
        next += count;
        if (node.type == animation::kSimple1D)
        {
            std::vector<float> thresholds;
            for (const SceneBlendTreeChild& child : node.children)
                thresholds.push_back(child.threshold);
            for (size_t c = 1; c < thresholds.size(); ++c)
                if (!(thresholds[c] > thresholds[c - 1]))
                    return build.error = what + ": the thresholds of the children of \"" + node.name + "\" must go up", nullptr;
            nodes.push_back(animation::CreateBlendTreeNodeConstant(processCRC32(node.parameter.c_str()), count, childIndices.data(), thresholds.data(),
                                                                   build.allocator));
        }
        else
        {
            std::vector<Vector2f> positions;
            for (const SceneBlendTreeChild& child : node.children)
                positions.push_back(child.position);
            nodes.push_back(animation::CreateBlendTreeNodeConstant(processCRC32(node.parameter.c_str()), processCRC32(node.parameterY.c_str()), node.type,
                                                                   count, childIndices.data(), positions.data(), build.allocator));
        }
        if (nodes.back() == nullptr)
            return build.NoMemory(), nullptr;
    }
    animation::BlendTreeConstant* constant = animation::CreateBlendTreeConstant(nodes.data(), uint32_t(nodes.size()), build.allocator);
    if (constant == nullptr)
        build.NoMemory();
    return constant;
}

// The states of a layer that a transition's end names: the state itself, or every state of the
// sub-state machine of that name, in the order described.
std::vector<uint32_t> StatesNamed(const SceneAnimatorLayer& layer, const std::string& name)
{
    std::vector<uint32_t> found;
    for (uint32_t s = 0; s < layer.states.size(); ++s)
    {
        const std::string& state = layer.states[s].name;
        if (state == name || (state.size() > name.size() && state.compare(0, name.size(), name) == 0 && state[name.size()] == '.'))
            found.push_back(s);
    }
    return found;
}

statemachine::TransitionConstant* BuildTransition(ControllerBuild& build, const SceneAnimatorTransition& t, uint32_t destination)
{
    const std::string from = t.from.empty() ? "AnyState" : t.from;
    const std::string what = "the transition \"" + from + "\" -> \"" + t.to + "\" of \"" + build.description.name + "\"";
    std::vector<statemachine::ConditionConstant*> conditions;
    for (const SceneAnimatorCondition& condition : t.conditions)
    {
        const SceneAnimatorParameter* p = build.Parameter(condition.parameter);
        const bool boolMode = condition.mode == SceneAnimatorCondition::If || condition.mode == SceneAnimatorCondition::IfNot;
        const bool intMode = condition.mode == SceneAnimatorCondition::Equals || condition.mode == SceneAnimatorCondition::NotEqual;
        const bool fits = p != nullptr && (boolMode   ? p->type == SceneAnimatorParameter::Bool
                                           : intMode  ? p->type == SceneAnimatorParameter::Int
                                                      : p->type == SceneAnimatorParameter::Float || p->type == SceneAnimatorParameter::Int);
        if (!fits)
            return build.error = what + " names \"" + condition.parameter + "\", which is not one of its " +
                                 (boolMode ? "bool" : intMode ? "int" : "float or int") + " parameters",
                   nullptr;
        conditions.push_back(statemachine::CreateConditionConstant(uint32_t(condition.mode), processCRC32(condition.parameter.c_str()), condition.threshold,
                                                                   0.0F, build.allocator));
    }
    if (t.hasExitTime)
        conditions.push_back(statemachine::CreateConditionConstant(statemachine::kConditionModeExitTime, 0, 0.0F, t.exitTime, build.allocator));
    if (std::find(conditions.begin(), conditions.end(), nullptr) != conditions.end())
        return build.NoMemory(), nullptr;
    const uint32_t id = ProccessString(build.names, BuildTransitionName(from, t.to));
    const uint32_t userID = t.name.empty() ? 0 : ProccessString(build.names, t.name);
    statemachine::TransitionConstant* transition = statemachine::CreateTransitionConstant(
        conditions.data(), uint32_t(conditions.size()), destination, t.duration, t.offset, t.atomic, id, userID, build.allocator);
    if (transition == nullptr)
        build.NoMemory();
    return transition;
}

statemachine::StateMachineConstant* BuildStateMachine(ControllerBuild& build, const SceneAnimatorLayer& layer)
{
    const std::string& controller = build.description.name;
    if (layer.states.empty())
        return build.error = "the layer \"" + layer.name + "\" of the animator controller \"" + controller + "\" has no state", nullptr;
    for (const SceneAnimatorState& state : layer.states)
        if (StatesNamed(layer, state.name).size() != 1)
            return build.error = "\"" + state.name + "\" of the layer \"" + layer.name + "\" of \"" + controller + "\" is both a state and a sub-state machine",
                   nullptr;
    auto destination = [&](const SceneAnimatorTransition& t, uint32_t& out) {
        const std::vector<uint32_t> to = StatesNamed(layer, t.to);
        if (to.empty() || (!t.from.empty() && StatesNamed(layer, t.from).empty()))
        {
            build.error = "the transition \"" + (t.from.empty() ? std::string("AnyState") : t.from) + "\" -> \"" + t.to + "\" of \"" + controller +
                          "\" names a state it does not have";
            return false;
        }
        out = to[0];
        return true;
    };

    std::vector<statemachine::StateConstant*> states;
    for (uint32_t s = 0; s < layer.states.size(); ++s)
    {
        const SceneAnimatorState& state = layer.states[s];
        std::vector<statemachine::TransitionConstant*> transitions;
        for (const SceneAnimatorTransition& t : layer.transitions)
        {
            uint32_t to = 0;
            if (t.from.empty())
                continue;
            if (!destination(t, to))
                return nullptr;
            const std::vector<uint32_t> from = StatesNamed(layer, t.from);
            if (std::find(from.begin(), from.end(), s) == from.end())
                continue;
            transitions.push_back(BuildTransition(build, t, to));
            if (transitions.back() == nullptr)
                return nullptr;
        }
        animation::BlendTreeConstant* tree = nullptr;
        const std::string user = "the state \"" + state.name + "\" of \"" + controller + "\"";
        if (!state.clip.empty())
        {
            AnimationClip* clip = build.Clip(state.clip, user);
            if (clip == nullptr)
                return nullptr;
            // One leaf: its slot is the clip's place in the controller's clip list.
            const animation::ClipMuscleConstant& muscle = *clip->GetRuntimeAsset();
            build.playing.push_back(clip);
            tree = animation::CreateBlendTreeConstant(uint32_t(build.playing.size() - 1), muscle.m_StopTime - muscle.m_StartTime, build.allocator);
            if (tree == nullptr)
                return build.NoMemory(), nullptr;
        }
        else if (!state.tree.empty())
        {
            const SceneBlendTreeDescription* description = nullptr;
            for (const SceneBlendTreeDescription& candidate : build.trees)
                if (candidate.name == state.tree)
                    description = &candidate;
            if (description == nullptr || description->nodes.empty())
                return build.error = user + " plays \"" + state.tree + "\", which is not a blend tree of the description", nullptr;
            tree = BuildTree(build, *description, state.name);
            if (tree == nullptr)
                return nullptr;
        }
        const uint32_t tag = state.tag.empty() ? 0 : ProccessString(build.names, state.tag);
        states.push_back(statemachine::CreateStateConstant(transitions.data(), uint32_t(transitions.size()), state.speed, state.ikOnFeet, state.mirror,
                                                           state.cycleOffset, &tree, 1,
                                                           ProccessString(build.names, build.description.statePathNames ? layer.name + "." + state.name : state.name),
                                                           tag, state.loop,
                                                           build.allocator));
        if (states.back() == nullptr)
            return build.NoMemory(), nullptr;
    }
    std::vector<statemachine::TransitionConstant*> anyState;
    for (const SceneAnimatorTransition& t : layer.transitions)
    {
        uint32_t to = 0;
        if (!t.from.empty())
            continue;
        if (!destination(t, to))
            return nullptr;
        anyState.push_back(BuildTransition(build, t, to));
        if (anyState.back() == nullptr)
            return nullptr;
    }
    statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, anyState.data(),
                                                                                          uint32_t(anyState.size()), 1, build.allocator);
    if (machine == nullptr)
        build.NoMemory();
    return machine;
}

animation::HumanLayerConstant* BuildLayer(ControllerBuild& build, const SceneAnimatorLayer& layer, uint32_t index)
{
    animation::HumanLayerConstant* constant = animation::CreateHumanLayerConstant(index, 0, build.allocator);
    if (constant == nullptr)
        return build.NoMemory(), nullptr;
    constant->m_Binding = ProccessString(build.names, layer.name);
    constant->m_DefaultWeight = layer.weight;
    constant->m_LayerBlendingMode = layer.additive ? animation::kLayerBlendingModeAdditive : animation::kLayerBlendingModeOverride;
    constant->m_IKPass = layer.ikPass;
    constant->m_BodyMask.word(0) = layer.bodyMask[0];
    constant->m_BodyMask.word(1) = layer.bodyMask[1] & 0x07FFFFFFu;
    if (!layer.mask.empty())
    {
        std::vector<skeleton::SkeletonMaskElement> elements(layer.mask.size());
        for (size_t e = 0; e < elements.size(); ++e)
        {
            elements[e].m_Index = processCRC32(layer.mask[e].first.c_str());
            elements[e].m_Weight = layer.mask[e].second;
        }
        skeleton::SkeletonMask* mask = skeleton::CreateSkeletonMask(uint32_t(elements.size()), elements.data(), build.allocator);
        if (mask == nullptr)
            return build.NoMemory(), nullptr;
        constant->m_SkeletonMask = mask;
    }
    return constant;
}
}  // namespace

AnimatorController* MakeAnimatorController(const SceneAnimatorControllerDescription& description, const std::map<std::string, AnimationClip*>& clips,
                                           std::vector<Object*>& made, std::string& error, const std::vector<SceneBlendTreeDescription>& trees)
{
    ControllerBuild build(description, clips, trees, error);
    if (description.layers.empty())
        return error = "the animator controller \"" + description.name + "\" has no state", nullptr;

    std::vector<uint32_t> types;
    for (const SceneAnimatorParameter& p : description.parameters)
        types.push_back(p.type == SceneAnimatorParameter::Float ? kFloatType
                        : p.type == SceneAnimatorParameter::Int ? kInt32Type
                        : p.type == SceneAnimatorParameter::Bool ? kBoolType
                                                                 : kVectorType);
    ValueArrayConstant* values = CreateValueArrayConstant(types.data(), uint32_t(types.size()), build.allocator);
    ValueArray* defaults = values != nullptr ? CreateValueArray(values, build.allocator) : nullptr;
    if (defaults == nullptr)
        return error = "no memory for the parameters of the animator controller \"" + description.name + "\"", nullptr;
    for (size_t i = 0; i < description.parameters.size(); ++i)
    {
        const SceneAnimatorParameter& p = description.parameters[i];
        ValueConstant& value = values->m_ValueArray[i];
        value.m_ID = ProccessString(build.names, p.name);
        if (p.type == SceneAnimatorParameter::Float)
            defaults->m_FloatValues[value.m_Index] = p.value[0];
        else if (p.type == SceneAnimatorParameter::Int)
            defaults->m_IntValues[value.m_Index] = int32_t(p.value[0]);
        else if (p.type == SceneAnimatorParameter::Bool)
            defaults->m_BoolValues[value.m_Index] = p.value[0] != 0.0F;
        else
            defaults->m_VectorValues[value.m_Index] = math::float4(p.value[0], p.value[1], p.value[2], p.value[3]);
    }

    std::vector<animation::HumanLayerConstant*> layers;
    std::vector<statemachine::StateMachineConstant*> machines;
    for (uint32_t l = 0; l < description.layers.size(); ++l)
    {
        machines.push_back(BuildStateMachine(build, description.layers[l]));
        if (machines.back() == nullptr)
            return nullptr;
        layers.push_back(BuildLayer(build, description.layers[l], l));
        if (layers.back() == nullptr)
            return nullptr;
    }
    animation::ControllerConstant* constant = animation::CreateControllerConstant(uint32_t(layers.size()), layers.data(), uint32_t(machines.size()),
                                                                                   machines.data(), values, defaults, build.allocator);
    if (constant == nullptr)
        return build.NoMemory(), nullptr;

    AnimatorController* controller = CreateObjectFromCode<AnimatorController>(kDefaultAwakeFromLoad);
    made.push_back(controller);
    if (!LoadController(*controller, description.name, *constant, build.allocator, build.names))
        return error = "the animator controller \"" + description.name + "\" could not be stored", nullptr;
    for (AnimationClip* clip : build.playing)
        controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
    return controller;
}
