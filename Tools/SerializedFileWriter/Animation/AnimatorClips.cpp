// Animator clips of scene descriptions: generic clips of transform curves and humanoid muscle clips, both
// dense clips sampled at 30 Hz (AnimatorDescription.h).

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ClipBuilders.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluation.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/human/Retarget.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorDescription.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorStoredForm.h"

namespace
{
const float kClipDegreesToRadians = 3.14159265F / 180.0F;
const float kSampleRate = 30.0F;

// The curves one game object's keys make, in the clip's curve order: rotation (x, y, z, w), position and
// scale (x, y, z), each only when keyed.
struct ClipTrack
{
    std::string object;
    bool rotates = false, moves = false, scales = false;
    AnimationCurveQuat rotation;
    AnimationCurveVec3 position;
    AnimationCurveVec3 scale;
};

// Straight segments between the keys: each key's slopes are the secants to its neighbours (none at the
// ends), the quaternions kept on the short way.
AnimationCurveQuat RotationCurve(const std::vector<SceneAnimatorClipKey>& all, const std::string& object)
{
    std::vector<KeyframeTpl<Quaternionf>> keys;
    for (const SceneAnimatorClipKey& key : all)
        if (key.object == object)
            keys.emplace_back(key.time, key.hasQuaternion ? Quaternionf(key.quaternion[0], key.quaternion[1], key.quaternion[2], key.quaternion[3])
                                                          : EulerToQuaternion(Vector3f(key.value[0], key.value[1], key.value[2]) * kClipDegreesToRadians));
    for (size_t k = 1; k < keys.size(); ++k)
        if (Dot(keys[k - 1].value, keys[k].value) < 0.0F)
            keys[k].value = -keys[k].value;
    AnimationCurveQuat curve;
    auto slope = [&](size_t a, size_t b) {
        return a == b ? Quaternionf(0.0F, 0.0F, 0.0F, 0.0F) : (keys[b].value - keys[a].value) * (1.0F / (keys[b].time - keys[a].time));
    };
    for (size_t k = 0; k < keys.size(); ++k)
    {
        keys[k].inSlope = slope(k == 0 ? 0 : k - 1, k);
        keys[k].outSlope = slope(k, std::min(k + 1, keys.size() - 1));
        curve.AddKey(keys[k]);
    }
    return curve;
}

AnimationCurveVec3 VectorCurve(const std::vector<SceneAnimatorClipKey>& all, const std::string& object)
{
    std::vector<KeyframeTpl<Vector3f>> keys;
    for (const SceneAnimatorClipKey& key : all)
        if (key.object == object)
            keys.emplace_back(key.time, Vector3f(key.value[0], key.value[1], key.value[2]));
    AnimationCurveVec3 curve;
    auto slope = [&](size_t a, size_t b) { return a == b ? Vector3f(0.0F, 0.0F, 0.0F) : (keys[b].value - keys[a].value) / (keys[b].time - keys[a].time); };
    for (size_t k = 0; k < keys.size(); ++k)
    {
        keys[k].inSlope = slope(k == 0 ? 0 : k - 1, k);
        keys[k].outSlope = slope(k, std::min(k + 1, keys.size() - 1));
        curve.AddKey(keys[k]);
    }
    return curve;
}

// One track per keyed game object, in the order the objects are first keyed (rotations, then positions,
// then scales).
std::vector<ClipTrack> MakeTracks(const SceneAnimatorClipDescription& description)
{
    std::vector<ClipTrack> tracks;
    auto track = [&](const std::string& object) -> ClipTrack& {
        for (ClipTrack& t : tracks)
            if (t.object == object)
                return t;
        tracks.emplace_back().object = object;
        return tracks.back();
    };
    for (const SceneAnimatorClipKey& key : description.rotationKeys)
        track(key.object).rotates = true;
    for (const SceneAnimatorClipKey& key : description.positionKeys)
        track(key.object).moves = true;
    for (const SceneAnimatorClipKey& key : description.scaleKeys)
        track(key.object).scales = true;
    for (ClipTrack& t : tracks)
    {
        if (t.rotates)
            t.rotation = RotationCurve(description.rotationKeys, t.object);
        if (t.moves)
            t.position = VectorCurve(description.positionKeys, t.object);
        if (t.scales)
            t.scale = VectorCurve(description.scaleKeys, t.object);
    }
    return tracks;
}

// Binds the clip's curves to the tracks' objects and attributes and samples the curves into its dense clip.
void FillGenericClip(gaitrix::animation::Clip& clip, std::vector<ClipTrack>& tracks)
{
    using namespace gaitrix;
    uint32_t curve = 0;
    auto bind = [&](const std::string& object, eString first, uint32_t count) {
        for (uint32_t c = 0; c < count; ++c)
        {
            ValueConstant& value = clip.m_Binding->m_ValueArray[curve + c];
            value.m_ID = processCRC32(object.c_str());
            value.m_TypeID = CRCKey(eString(first + c));
        }
    };
    for (ClipTrack& t : tracks)
    {
        if (t.rotates)
        {
            bind(t.object, eQuaternionX, 4);
            AddCurveToDenseClip(clip.m_DenseClip, int32_t(curve), t.rotation);
            curve += 4;
        }
        if (t.moves)
        {
            bind(t.object, ePositionX, 3);
            AddCurveToDenseClip(clip.m_DenseClip, int32_t(curve), t.position);
            curve += 3;
        }
        if (t.scales)
        {
            bind(t.object, eScaleX, 3);
            AddCurveToDenseClip(clip.m_DenseClip, int32_t(curve), t.scale);
            curve += 3;
        }
    }
}

// The muscle clip curves a humanoid clip stores: the body root, the four goals, the body muscles and the
// fingers of the hands the human has.
std::vector<int32_t> HumanCurves(const gaitrix::human::Human& human)
{
    std::vector<int32_t> curves;
    for (int32_t i = 7; i < 94; ++i)
        curves.push_back(i);
    for (int32_t i = 94; i < 114 && human.m_HasLeftHand; ++i)
        curves.push_back(i);
    for (int32_t i = 114; i < 134 && human.m_HasRightHand; ++i)
        curves.push_back(i);
    return curves;
}

// Poses the avatar's skeleton with the tracks at every frame of the clip's dense clip, reads the human
// pose from the human skeleton's part of it (the human's own frame: its first node, above the hips, at
// the identity, as the avatar builder measured the reference pose) and stores the curves' values; a
// quaternion keeps the sign of the frame before it.
bool FillHumanClip(gaitrix::animation::Clip& clip, std::vector<ClipTrack>& tracks, const gaitrix::animation::AvatarConstant& avatar,
                   const std::vector<int32_t>& curves, const std::string& clipName, const std::string& avatarName, std::string& error)
{
    using namespace gaitrix;
    const skeleton::Skeleton* skeleton = avatar.m_Skeleton.Get();
    const human::Human* human = avatar.m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
    std::vector<int32_t> nodes;
    for (const ClipTrack& t : tracks)
    {
        nodes.push_back(skeleton::SkeletonFindNode(skeleton, processCRC32(t.object.c_str())));
        if (nodes.back() < 0)
        {
            error = "the animator clip \"" + clipName + "\" animates \"" + t.object + "\", which the avatar \"" + avatarName + "\" does not have";
            return false;
        }
    }
    for (uint32_t c = 0; c < curves.size(); ++c)
    {
        ValueConstant& value = clip.m_Binding->m_ValueArray[c];
        value.m_ID = processCRC32(animation::GetMuscleCurveName(curves[c]));
        value.m_TypeID = 0;
    }

    memory::ChainedAllocator scratch(30720);
    skeleton::SkeletonPose* local = skeleton::CreateSkeletonPose(skeleton, scratch);
    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(skeleton, scratch);
    skeleton::SkeletonPose* poses[6];
    for (skeleton::SkeletonPose*& pose : poses)
        pose = skeleton::CreateSkeletonPose(humanSkeleton, scratch);
    if (local == nullptr || global == nullptr || std::find(std::begin(poses), std::end(poses), nullptr) != std::end(poses))
    {
        error = "no memory for the animator clip \"" + clipName + "\"";
        return false;
    }
    skeleton::SkeletonPose& humanGlobal = *poses[0];
    skeleton::SkeletonPose& humanLocal = *poses[1];
    animation::DenseClip& dense = clip.m_DenseClip;
    std::vector<float> previous(curves.size(), 0.0F);
    for (int32_t f = 0; f < dense.m_FrameCount; ++f)
    {
        const float time = dense.m_BeginTime + float(f) / dense.m_SampleRate;
        skeleton::SkeletonPoseCopy(avatar.m_SkeletonPose.Get(), local);
        local->m_X[0] = math::xform();
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            math::xform& x = local->m_X[nodes[t]];
            if (tracks[t].rotates)
            {
                const Quaternionf q = NormalizeSafe(tracks[t].rotation.Evaluate(time));
                x.q = math::float4(q.x, q.y, q.z, q.w);
            }
            if (tracks[t].moves)
            {
                const Vector3f p = tracks[t].position.Evaluate(time);
                x.t = math::float4(p.x, p.y, p.z, 0.0F);
            }
            if (tracks[t].scales)
            {
                const Vector3f s = tracks[t].scale.Evaluate(time);
                x.s = math::float4(s.x, s.y, s.z, 1.0F);
            }
        }
        skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);
        for (uint32_t i = 0; i < humanSkeleton->m_Count; ++i)
        {
            const int32_t node = i < avatar.m_HumanSkeletonIndexCount ? avatar.m_HumanSkeletonIndexArray[i] : -1;
            humanGlobal.m_X[i] = i > 0 && node >= 0 ? global->m_X[node] : math::xform();
        }
        skeleton::SkeletonPoseComputeLocal(humanSkeleton, &humanGlobal, &humanLocal);
        human::HumanPose pose;
        human::RetargetFrom(human, &humanLocal, &pose, poses[2], poses[3], poses[4], poses[5], 2);
        float* samples = &dense.m_SampleArray[uint32_t(f) * dense.m_CurveCount];
        const math::xform none;
        for (size_t c = 0; c < curves.size(); ++c)
            samples[c] = animation::GetMuscleCurveValue(pose, none, curves[c]);
        // The root and goal rotations: curves 10..13, 17..20, ... (x, y, z, w of each xform).
        for (size_t c = 0; c + 3 < curves.size(); ++c)
            if (curves[c] < 42 && animation::GetMuscleCurveTQIndex(curves[c]) == 3 && f > 0)
            {
                float dot = 0.0F;
                for (size_t k = 0; k < 4; ++k)
                    dot += samples[c + k] * previous[c + k];
                if (dot < 0.0F)
                    for (size_t k = 0; k < 4; ++k)
                        samples[c + k] = -samples[c + k];
            }
        std::copy(samples, samples + curves.size(), previous.begin());
    }
    return true;
}
}  // namespace

// Stored the way the loader reads a clip: name, type (2 generic, 3 humanoid), no legacy curves, sample
// rate, wrap mode, bounds, muscle clip.
AnimationClip* MakeAnimatorClip(const SceneAnimatorClipDescription& description, std::vector<Object*>& made, std::string& error,
                                const std::map<std::string, Avatar*>& avatars)
{
    using namespace gaitrix;
    std::vector<ClipTrack> tracks = MakeTracks(description);
    if (tracks.empty())
    {
        error = "the animator clip \"" + description.name + "\" has no key";
        return nullptr;
    }
    const animation::AvatarConstant* avatar = nullptr;
    if (!description.humanoid.empty())
    {
        const auto found = avatars.find(description.humanoid);
        avatar = found != avatars.end() && found->second->IsHuman() ? found->second->GetAsset() : nullptr;
        if (avatar == nullptr)
        {
            error = "the animator clip \"" + description.name + "\" names \"" + description.humanoid + "\", which is not a humanoid avatar of the description";
            return nullptr;
        }
    }
    const std::vector<int32_t> humanCurves = avatar != nullptr ? HumanCurves(*avatar->m_Human) : std::vector<int32_t>();
    uint32_t curveCount = uint32_t(humanCurves.size());
    for (const ClipTrack& t : tracks)
        curveCount += avatar != nullptr ? 0 : (t.rotates ? 4 : 0) + (t.moves ? 3 : 0) + (t.scales ? 3 : 0);

    memory::ChainedAllocator allocator(4096);
    animation::Clip* clip = animation::CreateClipSimple(curveCount, allocator);
    const float sampleRate = description.sampleRate > 0.0F ? description.sampleRate : kSampleRate;
    if (clip == nullptr || !CreateDenseClip(clip->m_DenseClip, curveCount, 0.0F, description.length, sampleRate, allocator))
    {
        error = "no memory for the animator clip \"" + description.name + "\"";
        return nullptr;
    }
    if (avatar == nullptr)
        FillGenericClip(*clip, tracks);
    else if (!FillHumanClip(*clip, tracks, *avatar, humanCurves, description.name, description.humanoid, error))
        return nullptr;
    animation::ClipMuscleConstant* constant = animation::CreateClipMuscleConstant(clip, allocator);
    if (constant == nullptr)
    {
        error = "no memory for the animator clip \"" + description.name + "\"";
        return nullptr;
    }
    constant->m_StopTime = description.length;
    constant->m_LoopBlend = description.loop;
    constant->m_LoopBlendOrientation = description.loopOrientation;
    constant->m_LoopBlendPositionY = description.loopPositionY;
    constant->m_LoopBlendPositionXZ = description.loopPositionXZ;
    constant->m_Mirror = description.mirror;
    constant->m_CycleOffset = description.cycleOffset;
    animation::InitClipMuscleDeltaPose(*constant, allocator);
    if (avatar != nullptr)
        animation::InitClipMuscleAverageSpeed(*constant, allocator, clip->m_DenseClip.m_FrameCount);

    // The loader reserves the stored size before reading the muscle clip; its stored bytes are more than
    // it takes in memory.
    const SerializationByteArray muscleBytes = AnimatorStoredBytes(allocator, [&](StreamedBinaryWrite<false>& out) { out.Transfer(*constant, "m_MuscleClip"); });
    const SerializationByteArray bytes = AnimatorStoredBytes(allocator, [&](StreamedBinaryWrite<false>& out) {
        std::string name = description.name;
        int32_t type = avatar != nullptr ? int32_t(AnimationClip::kHumanoidAnimationType) : 2;
        bool compressed = false;
        int32_t none = 0;
        int32_t wrapMode = 0;
        float rate = sampleRate;
        AABB bounds;
        uint32_t size = uint32_t(muscleBytes.size());
        out.Transfer(name, "m_Name");
        out.Transfer(type, "m_AnimationType");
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
    if (!ReadAnimatorStoredBytes(*object, bytes) || object->GetRuntimeAsset() == nullptr)
    {
        error = "the animator clip \"" + description.name + "\" could not be stored";
        return nullptr;
    }
    return object;
}
