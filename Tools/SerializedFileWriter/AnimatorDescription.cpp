#include "Tools/SerializedFileWriter/AnimatorDescription.h"

#include <cmath>
#include <map>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
bool ReadFinite(std::istringstream& words, float& value)
{
    return static_cast<bool>(words >> value) && std::isfinite(value);
}

const float kDegreesToRadians = 3.14159265F / 180.0F;

// The controller stored as the loader reads it: name, blob size, constant, names, no clips, padding.
bool LoadController(AnimatorController& controller, const std::string& name, gaitrix::animation::ControllerConstant& constant,
                    gaitrix::memory::Allocator& allocator, TOSVector& names)
{
    BlobBuffer blob;
    BlobWrite sizer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    sizer.Transfer(constant, "Base");
    SerializationByteArray bytes;
    MemoryCacheWriter writer(bytes);
    StreamedBinaryWrite<false> out;
    out.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    out.GetCachedWriter().InitWrite(writer);
    out.SetUserData(&allocator);
    std::string storedName = name;
    uint32_t size = uint32_t(blob.size());
    RuntimeAnimatorController::AnimationClipVector clips;
    out.Transfer(storedName, "m_Name");
    out.Transfer(size, "m_ControllerSize");
    out.Transfer(constant, "m_Controller");
    out.Transfer(names, "m_TOS");
    out.Transfer(clips, "m_AnimationClips");
    out.Align();
    out.GetCachedWriter().CompleteWriting();

    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> in;
    CachedReader& cache = in.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    controller.VirtualRedirectTransfer(in);
    const bool ok = !cache.IsOutOfBounds() && cache.End() == bytes.size();
    return ok && controller.GetAsset() != nullptr;
}

bool AddController(const SceneAnimatorControllerDescription& description, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    using namespace gaitrix;
    memory::ChainedAllocator allocator(4096);
    TOSVector names;
    std::vector<uint32_t> types;
    for (const SceneAnimatorParameter& p : description.parameters)
        types.push_back(p.type == SceneAnimatorParameter::Float ? kFloatType : p.type == SceneAnimatorParameter::Int ? kInt32Type : kBoolType);
    ValueArrayConstant* values = CreateValueArrayConstant(types.data(), uint32_t(types.size()), allocator);
    ValueArray* defaults = values != nullptr ? CreateValueArray(values, allocator) : nullptr;
    if (defaults == nullptr)
    {
        error = "no memory for the parameters of the animator controller \"" + description.name + "\"";
        return false;
    }
    for (size_t i = 0; i < description.parameters.size(); ++i)
    {
        const SceneAnimatorParameter& p = description.parameters[i];
        ValueConstant& value = values->m_ValueArray[i];
        value.m_ID = ProccessString(names, p.name);
        if (p.type == SceneAnimatorParameter::Float)
            defaults->m_FloatValues[value.m_Index] = p.value;
        else if (p.type == SceneAnimatorParameter::Int)
            defaults->m_IntValues[value.m_Index] = int32_t(p.value);
        else
            defaults->m_BoolValues[value.m_Index] = p.value != 0.0F;
    }

    std::map<std::string, uint32_t> stateIndex;
    for (size_t s = 0; s < description.states.size(); ++s)
        stateIndex[description.states[s].name] = uint32_t(s);
    std::vector<statemachine::StateConstant*> states;
    for (const SceneAnimatorState& state : description.states)
    {
        std::vector<statemachine::TransitionConstant*> transitions;
        for (const SceneAnimatorTransition& t : description.transitions)
        {
            if (t.from != state.name)
                continue;
            std::map<std::string, uint32_t>::const_iterator to = stateIndex.find(t.to);
            if (to == stateIndex.end() || !stateIndex.count(t.from))
            {
                error = "the transition \"" + t.from + "\" -> \"" + t.to + "\" of \"" + description.name + "\" names a state it does not have";
                return false;
            }
            statemachine::ConditionConstant* exit = statemachine::CreateConditionConstant(statemachine::kConditionModeExitTime, 0, 0.0F, t.exitTime, allocator);
            const uint32_t id = ProccessString(names, BuildTransitionName(t.from, t.to));
            transitions.push_back(exit != nullptr ? statemachine::CreateTransitionConstant(&exit, 1, to->second, t.duration, 0.0F, true, id, 0, allocator) : nullptr);
            if (transitions.back() == nullptr)
            {
                error = "no memory for the transitions of \"" + description.name + "\"";
                return false;
            }
        }
        animation::BlendTreeConstant* noTree = nullptr;
        states.push_back(statemachine::CreateStateConstant(transitions.data(), uint32_t(transitions.size()), state.speed, true, false, 0.0F, &noTree, 1,
                                                           ProccessString(names, state.name), 0, state.loop, allocator));
        if (states.back() == nullptr)
        {
            error = "no memory for the states of \"" + description.name + "\"";
            return false;
        }
    }
    for (const SceneAnimatorTransition& t : description.transitions)
        if (!stateIndex.count(t.from))
        {
            error = "the transition \"" + t.from + "\" -> \"" + t.to + "\" of \"" + description.name + "\" names a state it does not have";
            return false;
        }
    statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, nullptr, 0, 1, allocator);
    animation::HumanLayerConstant* layer = machine != nullptr ? animation::CreateHumanLayerConstant(0, 0, allocator) : nullptr;
    animation::ControllerConstant* constant =
        layer != nullptr ? animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, allocator) : nullptr;
    if (constant == nullptr)
    {
        error = "no memory for the animator controller \"" + description.name + "\"";
        return false;
    }
    layer->m_Binding = ProccessString(names, "Base Layer");
    layer->m_DefaultWeight = 1.0F;

    AnimatorController* controller = CreateObjectFromCode<AnimatorController>(kDefaultAwakeFromLoad);
    made.push_back(controller);
    if (!LoadController(*controller, description.name, *constant, allocator, names))
    {
        error = "the animator controller \"" + description.name + "\" could not be stored";
        return false;
    }
    if (file.AddObject(*controller) == 0)
    {
        error = "could not add the animator controller \"" + description.name + "\" to " + file.GetPathName();
        return false;
    }
    return true;
}

bool AddAvatar(const SceneAvatarDescription& description, const std::map<std::string, const SceneObjectDescription*>& objects,
               SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    using namespace gaitrix;
    if (description.skeleton.empty())
    {
        error = "the avatar \"" + description.name + "\" has no skeleton";
        return false;
    }
    memory::ChainedAllocator allocator(4096);
    const int32_t count = int32_t(description.skeleton.size());
    skeleton::Skeleton* nodes = skeleton::CreateSkeleton(count, 0, allocator);
    skeleton::SkeletonPose* pose = nodes != nullptr ? skeleton::CreateSkeletonPose(nodes, allocator) : nullptr;
    animation::AvatarConstant* constant = pose != nullptr ? animation::CreateAvatarConstant(nodes, pose, nullptr, allocator) : nullptr;
    if (constant == nullptr)
    {
        error = "no memory for the avatar \"" + description.name + "\"";
        return false;
    }
    TOSVector names;
    std::map<std::string, int32_t> nodeOf;
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string& name = description.skeleton[size_t(i)];
        std::map<std::string, const SceneObjectDescription*>::const_iterator found = objects.find(name);
        if (found == objects.end())
        {
            error = "the skeleton of the avatar \"" + description.name + "\" names \"" + name + "\", which is not a game object of the description";
            return false;
        }
        const SceneObjectDescription& object = *found->second;
        int32_t parent = -1;
        if (i > 0)
        {
            std::map<std::string, int32_t>::const_iterator p = nodeOf.find(object.parent);
            if (p == nodeOf.end())
            {
                error = "in the skeleton of the avatar \"" + description.name + "\", the parent of \"" + name + "\" is not listed before it";
                return false;
            }
            parent = p->second;
        }
        nodeOf[name] = i;
        nodes->m_Node[i].m_ParentId = parent;
        nodes->m_ID[i] = ProccessString(names, name);
        const Quaternionf q = EulerToQuaternion(object.rotation * kDegreesToRadians);
        pose->m_X[i] = math::xform(math::float4(object.position.x, object.position.y, object.position.z, 0.0F), math::float4(q.x, q.y, q.z, q.w),
                                   math::float4(object.scale.x, object.scale.y, object.scale.z, 1.0F));
    }
    Avatar* avatar = CreateObjectFromCode<Avatar>(kDefaultAwakeFromLoad);
    made.push_back(avatar);
    avatar->SetName(description.name.c_str());
    avatar->SetAsset(constant, names);
    if (!avatar->IsValid())
    {
        error = "the avatar \"" + description.name + "\" could not be made";
        return false;
    }
    if (file.AddObject(*avatar) == 0)
    {
        error = "could not add the avatar \"" + description.name + "\" to " + file.GetPathName();
        return false;
    }
    return true;
}
}

bool ParseAvatarProperty(const std::string& keyword, std::istringstream& words, SceneAvatarDescription& out, std::string& reason)
{
    if (keyword != "skeleton")
    {
        reason = "unknown avatar property \"" + keyword + "\"";
        return false;
    }
    std::string name;
    while (words >> name)
        out.skeleton.push_back(name);
    if (out.skeleton.empty())
    {
        reason = "skeleton names at least one game object";
        return false;
    }
    return true;
}

bool ParseAnimatorControllerProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorControllerDescription& out,
                                     std::string& reason)
{
    if (keyword == "parameter")
    {
        std::string type;
        SceneAnimatorParameter parameter;
        words >> type >> parameter.name;
        if (type != "float" && type != "int" && type != "bool")
        {
            reason = "parameter needs a type (float, int or bool) and a name";
            return false;
        }
        parameter.type = type == "float" ? SceneAnimatorParameter::Float : type == "int" ? SceneAnimatorParameter::Int : SceneAnimatorParameter::Bool;
        std::string extra;
        if (parameter.name.empty() || ((words >> std::ws).peek() != EOF && !ReadFinite(words, parameter.value)) || (words >> extra))
        {
            reason = "parameter needs a type, a name and at most one finite default";
            return false;
        }
        out.parameters.push_back(parameter);
        return true;
    }
    if (keyword == "state")
    {
        SceneAnimatorState state;
        if (!(words >> state.name))
        {
            reason = "state needs a name";
            return false;
        }
        std::string word;
        while (words >> word)
        {
            if (word == "loop")
                state.loop = true;
            else if (word != "speed" || !ReadFinite(words, state.speed))
            {
                reason = "state takes speed <s> and loop";
                return false;
            }
        }
        out.states.push_back(state);
        return true;
    }
    if (keyword == "transition")
    {
        SceneAnimatorTransition transition;
        if (!(words >> transition.from >> transition.to))
        {
            reason = "transition needs the names of two states";
            return false;
        }
        std::string word;
        while (words >> word)
        {
            float* value = word == "exittime" ? &transition.exitTime : word == "duration" ? &transition.duration : nullptr;
            if (value == nullptr || !ReadFinite(words, *value) || *value < 0.0F)
            {
                reason = "transition takes exittime <t> and duration <d>, each at least 0";
                return false;
            }
        }
        out.transitions.push_back(transition);
        return true;
    }
    reason = "unknown animator controller property \"" + keyword + "\"";
    return false;
}

bool AddAnimatorAssetsToFile(const std::vector<SceneAvatarDescription>& avatars, const std::vector<SceneAnimatorControllerDescription>& controllers,
                             const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                             std::string& error)
{
    std::map<std::string, const SceneObjectDescription*> objects;
    for (const SceneObjectDescription& object : scene)
        objects[object.name] = &object;
    for (const SceneAvatarDescription& avatar : avatars)
        if (!AddAvatar(avatar, objects, file, made, error))
            return false;
    for (const SceneAnimatorControllerDescription& controller : controllers)
    {
        if (controller.states.empty())
        {
            error = "the animator controller \"" + controller.name + "\" has no state";
            return false;
        }
        if (!AddController(controller, file, made, error))
            return false;
    }
    return true;
}
