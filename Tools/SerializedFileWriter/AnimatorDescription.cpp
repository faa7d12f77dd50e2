#include "Tools/SerializedFileWriter/AnimatorDescription.h"

#include <cmath>
#include <map>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/ClipBuilders.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tools/SerializedFileWriter/SceneKeywords.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
bool ReadFinite(std::istringstream& words, float& value)
{
    return static_cast<bool>(words >> value) && std::isfinite(value);
}

const float kDegreesToRadians = 3.14159265F / 180.0F;

// The bytes `write` transfers, with the allocator as the transfer's user data (the constants' links).
template<class Write>
SerializationByteArray StoredBytes(gaitrix::memory::Allocator& allocator, Write write)
{
    SerializationByteArray bytes;
    MemoryCacheWriter writer(bytes);
    StreamedBinaryWrite<false> out;
    out.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    out.GetCachedWriter().InitWrite(writer);
    out.SetUserData(&allocator);
    write(out);
    out.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The object read from the bytes by its own transfer, which must take them all.
bool ReadBack(Object& object, const SerializationByteArray& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> in;
    CachedReader& cache = in.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(in);
    return !cache.IsOutOfBounds() && cache.End() == bytes.size();
}

// The controller stored as the loader reads it: name, blob size, constant, names, no clips, padding.
bool LoadController(AnimatorController& controller, const std::string& name, gaitrix::animation::ControllerConstant& constant,
                    gaitrix::memory::Allocator& allocator, TOSVector& names)
{
    BlobBuffer blob;
    BlobWrite sizer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    sizer.Transfer(constant, "Base");
    const SerializationByteArray bytes = StoredBytes(allocator, [&](StreamedBinaryWrite<false>& out) {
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
    return ReadBack(controller, bytes) && controller.GetAsset() != nullptr;
}

// Per game object one quaternion curve through its keys, linear between them, sampled at 30 Hz into a
// dense clip bound to the object's name and the four rotation attributes; stored the way the loader
// reads a clip: name, generic type, no legacy curves, sample rate, wrap mode, bounds, muscle clip.
}  // namespace

AnimationClip* MakeAnimatorClip(const SceneAnimatorClipDescription& description, std::vector<Object*>& made, std::string& error)
{
    using namespace gaitrix;
    std::vector<std::string> objects;
    for (const SceneAnimatorClipKey& key : description.rotationKeys)
        if (std::find(objects.begin(), objects.end(), key.object) == objects.end())
            objects.push_back(key.object);
    if (objects.empty())
    {
        error = "the animator clip \"" + description.name + "\" has no rotation key";
        return nullptr;
    }
    memory::ChainedAllocator allocator(4096);
    const uint32_t curveCount = uint32_t(objects.size()) * 4;
    animation::Clip* clip = animation::CreateClipSimple(curveCount, allocator);
    const float sampleRate = 30.0F;
    if (clip == nullptr || !CreateDenseClip(clip->m_DenseClip, curveCount, 0.0F, description.length, sampleRate, allocator))
    {
        error = "no memory for the animator clip \"" + description.name + "\"";
        return nullptr;
    }
    for (size_t o = 0; o < objects.size(); ++o)
    {
        std::vector<KeyframeTpl<Quaternionf>> keys;
        for (const SceneAnimatorClipKey& key : description.rotationKeys)
            if (key.object == objects[o])
                keys.emplace_back(key.time, EulerToQuaternion(Vector3f(key.euler[0], key.euler[1], key.euler[2]) * kDegreesToRadians));
        for (size_t k = 1; k < keys.size(); ++k)
            if (Dot(keys[k - 1].value, keys[k].value) < 0.0F)
                keys[k].value = -keys[k].value;
        AnimationCurveQuat curve;
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const size_t next = std::min(k + 1, keys.size() - 1);
            const size_t previous = k == 0 ? 0 : k - 1;
            auto slope = [&](size_t a, size_t b) {
                return a == b ? Quaternionf(0.0F, 0.0F, 0.0F, 0.0F) : (keys[b].value - keys[a].value) * (1.0F / (keys[b].time - keys[a].time));
            };
            keys[k].inSlope = slope(previous, k);
            keys[k].outSlope = slope(k, next);
            curve.AddKey(keys[k]);
        }
        const uint32_t id = processCRC32(objects[o].c_str());
        for (uint32_t c = 0; c < 4; ++c)
        {
            ValueConstant& value = clip->m_Binding->m_ValueArray[o * 4 + c];
            value.m_ID = id;
            value.m_TypeID = CRCKey(eString(eQuaternionX + c));
        }
        AddCurveToDenseClip(clip->m_DenseClip, int32_t(o * 4), curve);
    }
    animation::ClipMuscleConstant* constant = animation::CreateClipMuscleConstant(clip, allocator);
    if (constant == nullptr)
    {
        error = "no memory for the animator clip \"" + description.name + "\"";
        return nullptr;
    }
    constant->m_StopTime = description.length;
    animation::InitClipMuscleDeltaPose(*constant, allocator);

    // The loader reserves the stored size before reading the muscle clip; its stored bytes are more than
    // it takes in memory.
    const SerializationByteArray muscleBytes = StoredBytes(allocator, [&](StreamedBinaryWrite<false>& out) { out.Transfer(*constant, "m_MuscleClip"); });
    const SerializationByteArray bytes = StoredBytes(allocator, [&](StreamedBinaryWrite<false>& out) {
        std::string name = description.name;
        int32_t genericType = 2;
        bool compressed = false;
        int32_t none = 0;
        int32_t wrapMode = 0;
        float rate = sampleRate;
        AABB bounds;
        uint32_t size = uint32_t(muscleBytes.size());
        out.Transfer(name, "m_Name");
        out.Transfer(genericType, "m_AnimationType");
        out.Transfer(compressed, "m_Compressed");
        out.Align();
        for (const char* curves : {"m_RotationCurves", "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves"})
            out.Transfer(none, curves);
        out.Transfer(rate, "m_SampleRate");
        out.Transfer(wrapMode, "m_WrapMode");
        out.Transfer(bounds, "m_Bounds");
        out.Transfer(size, "m_MuscleClipSize");
        out.Transfer(*constant, "m_MuscleClip");
        out.Transfer(none, "m_Events");
    });
    AnimationClip* object = CreateObjectFromCode<AnimationClip>(kDefaultAwakeFromLoad);
    made.push_back(object);
    if (!ReadBack(*object, bytes) || object->GetRuntimeAsset() == nullptr)
    {
        error = "the animator clip \"" + description.name + "\" could not be stored";
        return nullptr;
    }
    return object;
}

AnimatorController* MakeAnimatorController(const SceneAnimatorControllerDescription& description, const std::map<std::string, AnimationClip*>& clips,
                                           std::vector<Object*>& made, std::string& error)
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
        return nullptr;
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
    std::vector<AnimationClip*> playing;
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
                return nullptr;
            }
            std::vector<statemachine::ConditionConstant*> conditions;
            for (const std::pair<std::string, bool>& condition : t.conditions)
            {
                const uint32_t parameter = gaitrix::processCRC32(condition.first.c_str());
                const int32_t index = FindValueIndex(values, parameter);
                if (index < 0 || values->m_ValueArray[index].m_Type != kBoolType)
                {
                    error = "the transition \"" + t.from + "\" -> \"" + t.to + "\" of \"" + description.name + "\" names \"" + condition.first +
                            "\", which is not one of its bool parameters";
                    return nullptr;
                }
                conditions.push_back(statemachine::CreateConditionConstant(condition.second ? statemachine::kConditionModeIf : statemachine::kConditionModeIfNot,
                                                                           parameter, 0.0F, 0.0F, allocator));
            }
            if (t.hasExitTime)
                conditions.push_back(statemachine::CreateConditionConstant(statemachine::kConditionModeExitTime, 0, 0.0F, t.exitTime, allocator));
            const bool built = std::find(conditions.begin(), conditions.end(), nullptr) == conditions.end();
            const uint32_t id = ProccessString(names, BuildTransitionName(t.from, t.to));
            transitions.push_back(built ? statemachine::CreateTransitionConstant(conditions.data(), uint32_t(conditions.size()), to->second, t.duration, 0.0F,
                                                                                true, id, 0, allocator)
                                       : nullptr);
            if (transitions.back() == nullptr)
            {
                error = "no memory for the transitions of \"" + description.name + "\"";
                return nullptr;
            }
        }
        animation::BlendTreeConstant* tree = nullptr;
        if (!state.clip.empty())
        {
            std::map<std::string, AnimationClip*>::const_iterator clip = clips.find(state.clip);
            if (clip == clips.end())
            {
                error = "the state \"" + state.name + "\" of \"" + description.name + "\" plays \"" + state.clip + "\", which is not an animator clip of the description";
                return nullptr;
            }
            // One leaf per state: its slot is the clip's place in the controller's clip list.
            tree = animation::CreateBlendTreeConstant(uint32_t(playing.size()), clip->second->GetRuntimeAsset()->m_StopTime, allocator);
            playing.push_back(clip->second);
            if (tree == nullptr)
            {
                error = "no memory for the states of \"" + description.name + "\"";
                return nullptr;
            }
        }
        states.push_back(statemachine::CreateStateConstant(transitions.data(), uint32_t(transitions.size()), state.speed, true, false, 0.0F, &tree, 1,
                                                           ProccessString(names, state.name), 0, state.loop, allocator));
        if (states.back() == nullptr)
        {
            error = "no memory for the states of \"" + description.name + "\"";
            return nullptr;
        }
    }
    for (const SceneAnimatorTransition& t : description.transitions)
        if (!stateIndex.count(t.from))
        {
            error = "the transition \"" + t.from + "\" -> \"" + t.to + "\" of \"" + description.name + "\" names a state it does not have";
            return nullptr;
        }
    statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, nullptr, 0, 1, allocator);
    animation::HumanLayerConstant* layer = machine != nullptr ? animation::CreateHumanLayerConstant(0, 0, allocator) : nullptr;
    animation::ControllerConstant* constant =
        layer != nullptr ? animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, allocator) : nullptr;
    if (constant == nullptr)
    {
        error = "no memory for the animator controller \"" + description.name + "\"";
        return nullptr;
    }
    layer->m_Binding = ProccessString(names, "Base Layer");
    layer->m_DefaultWeight = 1.0F;

    AnimatorController* controller = CreateObjectFromCode<AnimatorController>(kDefaultAwakeFromLoad);
    made.push_back(controller);
    if (!LoadController(*controller, description.name, *constant, allocator, names))
    {
        error = "the animator controller \"" + description.name + "\" could not be stored";
        return nullptr;
    }
    for (AnimationClip* clip : playing)
        controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
    return controller;
}

namespace
{
// Made, then added to the file.
template<class T>
bool AddToFile(T* object, const std::string& what, SerializedFileBuilder& file, std::string& error)
{
    if (object == nullptr)
        return false;
    if (file.AddObject(*object) != 0)
        return true;
    error = "could not add " + what + " to " + file.GetPathName();
    return false;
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
            else if (word == "clip" && (words >> state.clip))
                continue;
            else if (word != "speed" || !ReadFinite(words, state.speed))
            {
                reason = "state takes speed <s>, loop and clip <clip>";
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
            if (word == "if" || word == "ifnot")
            {
                std::string parameter;
                if (!(words >> parameter))
                {
                    reason = word + " needs the name of a bool parameter";
                    return false;
                }
                transition.conditions.emplace_back(parameter, word == "if");
                continue;
            }
            float* value = word == "exittime" ? &transition.exitTime : word == "duration" ? &transition.duration : nullptr;
            if (value == nullptr || !ReadFinite(words, *value) || *value < 0.0F)
            {
                reason = "transition takes exittime <t> and duration <d>, each at least 0, and if <bool> and ifnot <bool>";
                return false;
            }
            transition.hasExitTime = transition.hasExitTime || word == "exittime";
        }
        transition.hasExitTime = transition.hasExitTime || transition.conditions.empty();
        out.transitions.push_back(transition);
        return true;
    }
    reason = "unknown animator controller property \"" + keyword + "\"";
    return false;
}

bool ParseAnimatorClipProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorClipDescription& out, std::string& reason)
{
    std::string extra;
    if (keyword == "length")
    {
        if (!ReadFinite(words, out.length) || out.length <= 0.0F || (words >> extra))
        {
            reason = "length needs one positive number of seconds";
            return false;
        }
        return true;
    }
    if (keyword == "rotation")
    {
        SceneAnimatorClipKey key;
        if (!(words >> key.object) || !ReadFinite(words, key.time) || !ReadFinite(words, key.euler[0]) || !ReadFinite(words, key.euler[1]) ||
            !ReadFinite(words, key.euler[2]) || (words >> extra) || key.time < 0.0F)
        {
            reason = "rotation needs a game object, a time of at least 0 and three Euler angles";
            return false;
        }
        for (const SceneAnimatorClipKey& earlier : out.rotationKeys)
            if (earlier.object == key.object && earlier.time >= key.time)
            {
                reason = "the rotation keys of \"" + key.object + "\" must follow each other in time";
                return false;
            }
        out.rotationKeys.push_back(key);
        return true;
    }
    reason = "unknown animator clip property \"" + keyword + "\"";
    return false;
}

bool ParseAnimatorComponent(std::istringstream& words, SceneAnimatorDescription& out, std::string& reason)
{
    if (!(words >> out.avatar >> out.controller))
    {
        reason = "animator needs the names of an avatar and of an animator controller";
        return false;
    }
    std::string word;
    while (words >> word)
        if (word != "culling" || !(words >> out.cullingMode) || (out.cullingMode != 0 && out.cullingMode != 1))
        {
            reason = "animator takes culling <0|1>";
            return false;
        }
    return true;
}

bool AddAnimatorAssetsToFile(const std::vector<SceneAvatarDescription>& avatars, const std::vector<SceneAnimatorControllerDescription>& controllers,
                             const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                             std::string& error, const std::vector<SceneAnimatorClipDescription>& clips, const std::vector<Object*>& sceneObjects)
{
    std::map<std::string, const SceneObjectDescription*> objects;
    for (const SceneObjectDescription& object : scene)
        objects[object.name] = &object;
    for (const SceneAvatarDescription& avatar : avatars)
        if (!AddAvatar(avatar, objects, file, made, error))
            return false;
    std::map<std::string, AnimationClip*> madeClips;
    for (const SceneAnimatorClipDescription& clip : clips)
    {
        AnimationClip* object = MakeAnimatorClip(clip, made, error);
        if (!AddToFile(object, "the animator clip \"" + clip.name + "\"", file, error))
            return false;
        madeClips[clip.name] = object;
    }
    for (const SceneAnimatorControllerDescription& controller : controllers)
    {
        if (controller.states.empty())
        {
            error = "the animator controller \"" + controller.name + "\" has no state";
            return false;
        }
        if (!AddToFile(MakeAnimatorController(controller, madeClips, made, error), "the animator controller \"" + controller.name + "\"", file, error))
            return false;
    }
    for (const SceneObjectDescription& object : scene)
    {
        const SceneAnimatorDescription& description = object.Part<SceneAnimatorDescription>();
        if (description.avatar.empty())
            continue;
        auto find = [&](const std::string& name, int classID) -> Object* {
            for (Object* candidate : made)
                if (candidate->IsDerivedFrom(classID) && name == candidate->GetName())
                    return candidate;
            return nullptr;
        };
        Avatar* avatar = static_cast<Avatar*>(find(description.avatar, ClassID(Avatar)));
        AnimatorController* controller = static_cast<AnimatorController*>(find(description.controller, ClassID(AnimatorController)));
        Nerin::GameObject* go = nullptr;
        for (Object* candidate : sceneObjects)
            if (go == nullptr && candidate->IsDerivedFrom(ClassID(GameObject)) && object.name == candidate->GetName())
                go = static_cast<Nerin::GameObject*>(candidate);
        if (avatar == nullptr || controller == nullptr || go == nullptr)
        {
            error = "the animator of \"" + object.name + "\" names an avatar or controller the description does not have";
            return false;
        }
        std::string reason;
        Animator* animator = static_cast<Animator*>(AddComponentUnchecked(*go, ClassID(Animator), nullptr, &reason));
        if (animator == nullptr)
        {
            error = "could not give \"" + object.name + "\" an Animator: " + reason;
            return false;
        }
        animator->SetCullingMode(Animator::CullingMode(description.cullingMode));
        animator->SetAvatar(avatar);
        animator->SetAnimatorController(controller);
        if (file.AddObject(*animator) == 0)
        {
            error = "could not add the animator of \"" + object.name + "\" to " + file.GetPathName();
            return false;
        }
    }
    return true;
}

namespace
{
bool ParseAnimatorAssetBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName(line.keyword, line.rest, reason))
        return false;
    SceneAnimatorAssetsDescription& assets = context.assets.Part<SceneAnimatorAssetsDescription>();
    if (line.keyword == "avatar")
        assets.avatars.emplace_back().name = line.rest;
    else if (line.keyword == "animatorcontroller")
        assets.animatorControllers.emplace_back().name = line.rest;
    else
        assets.animatorClips.emplace_back().name = line.rest;
    context.OpenBlock(line.keyword);
    return true;
}

bool ParseAvatarLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParseAvatarProperty(line.keyword, line.words, context.assets.Part<SceneAnimatorAssetsDescription>().avatars.back(), reason);
}

bool ParseAnimatorControllerLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParseAnimatorControllerProperty(line.keyword, line.words, context.assets.Part<SceneAnimatorAssetsDescription>().animatorControllers.back(),
                                           reason);
}

bool ParseAnimatorClipLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParseAnimatorClipProperty(line.keyword, line.words, context.assets.Part<SceneAnimatorAssetsDescription>().animatorClips.back(), reason);
}

bool ParseAnimatorLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimatorDescription& animator = context.CurrentObject().Part<SceneAnimatorDescription>();
    if (!animator.avatar.empty() || !ParseAnimatorComponent(line.words, animator, reason))
        return reason = reason.empty() ? "a game object has one animator" : reason, false;
    return true;
}

// Once the game objects exist: the avatars are made over them.
bool WriteAnimatorAssets(SceneWriteContext& context, std::string& error)
{
    const SceneAnimatorAssetsDescription& assets = context.assets.Part<SceneAnimatorAssetsDescription>();
    return AddAnimatorAssetsToFile(assets.avatars, assets.animatorControllers, context.scene, context.file, context.target.assets, error,
                                   assets.animatorClips, context.DescriptionSceneObjects());
}

const SceneAreaRegistration kAnimatorArea({"animator",
    {
        {kSceneTopLevel, "avatar", "<name>", "a generic avatar", ParseAnimatorAssetBlock},
        {"avatar", "skeleton", "<gameobject>...",
         "the game objects the avatar drives, the root first; every later one's parent (in the description) is listed "
         "before it. One node per game object, named by it, posed as the description places it",
         ParseAvatarLine},
        {kSceneTopLevel, "animatorcontroller", "<name>", "an animator controller: one layer (\"Base Layer\") playing one state machine",
         ParseAnimatorAssetBlock},
        {"animatorcontroller", "parameter", "<float|int|bool> <name> [<default>]", "a parameter of the controller", ParseAnimatorControllerLine},
        {"animatorcontroller", "state", "<name> [speed <s>] [loop] [clip <clip>]",
         "a state; the first state is the default one; a state with a clip plays that animator clip of the description",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "transition", "<from> <to> [exittime <t>] [duration <d>] [if <bool>] [ifnot <bool>]",
         "a transition of state <from> that fires when its conditions hold: the bool parameters named set (if) or clear "
         "(ifnot), and <from>'s normalized time past the exit time (default 1; without an exit time a transition with a "
         "bool condition has no time condition), cross-fading for the duration (default 0)",
         ParseAnimatorControllerLine},
        {kSceneTopLevel, "animatorclip", "<name>", "a generic clip of transform rotations for animators", ParseAnimatorAssetBlock},
        {"animatorclip", "length", "<seconds>", "default 1", ParseAnimatorClipLine},
        {"animatorclip", "rotation", "<gameobject> <time> <x> <y> <z>",
         "a key of the rotation (Euler angles in degrees) of the game object of that name below the animator, sampled "
         "linearly between keys",
         ParseAnimatorClipLine},
        {kSceneGameObjectBlock, "animator", "<avatar> <controller> [culling <0|1>]",
         "an Animator playing the controller through the avatar, both of the description (culling mode 1, by renderers, by default)",
         ParseAnimatorLine},
    },
    {
        {SceneWritePhase::Level, 200, WriteAnimatorAssets, nullptr},
    }});
}
