// Animator binding file. Parameters are reached by name or by the name's hash; both forms call the same
// engine operation and report a failure in the same words (through the animator, only while its
// log-warnings flag is set). Parameter failures never raise; only a missing receiver does.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/AnimatorBindings.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/gaitrix/generic/CRC32.h"

namespace
{
Animator& Self(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Animator>(self); }

ScriptingObjectPtr WrapperOrNull(Object* object) { return object != nullptr ? ObjectToScriptingObjectImpl(object) : nullptr; }

// The script-side records.
struct ManagedStateInfo
{
    int32_t nameHash;
    float normalizedTime;
    float length;
    int32_t tagHash;
    int32_t loop;
};
static_assert(sizeof(ManagedStateInfo) == 20);

struct ManagedTransitionInfo
{
    int32_t nameHash;
    int32_t userNameHash;
    float normalizedTime;
};
static_assert(sizeof(ManagedTransitionInfo) == 12);

struct ManagedAnimationInfo
{
    MonoObject* clip;
    float weight;
};

struct ManagedMatchTargetWeightMask
{
    Vector3f positionXYZWeight;
    float rotationWeight;
};
static_assert(sizeof(ManagedMatchTargetWeightMask) == 16);

uint32_t CRC32Of(const uint8_t* bytes, size_t count)
{
    gaitrix::crc32::Initialize();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        crc = gaitrix::crc32::table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The parameter hash of a managed string: over the low bytes of all code units (zeros included) when
// every unit is ASCII, else over the UTF-8 bytes up to the first zero; null gives 0.
int32_t ScriptingStringToCRC32(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const int length = mono_string_length(name);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = units[i] < 128;
    if (ascii)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            bytes[size_t(i)] = uint8_t(units[i]);
        return int32_t(CRC32Of(bytes.data(), bytes.size()));
    }
    const std::string utf8 = MonoStringToCpp(name);
    return int32_t(CRC32Of(reinterpret_cast<const uint8_t*>(utf8.c_str()), std::strlen(utf8.c_str())));
}

void ReportByName(ScriptingObjectPtr self, Animator::GetSetValueResult result, ScriptingStringPtr name)
{
    if (result == Animator::kParameterMatchesType)
        return;
    Animator& animator = Self(self);
    animator.ValidateParameterString(result, MonoStringToCpp(name));
}

void ReportByID(ScriptingObjectPtr self, Animator::GetSetValueResult result, int id)
{
    if (result != Animator::kParameterMatchesType)
        Self(self).ValidateParameterID(result, uint32_t(id));
}

ScriptingArrayPtr ClipStates(ScriptingObjectPtr self, int layer, bool current)
{
    Animator& animator = Self(self);
    std::vector<Animator::AnimationInfo> clips;
    animator.GetAnimationClipState(layer, current, clips);
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().animationInfo, int(clips.size()));
    const size_t element = size_t(mono_class_array_element_size(GetScriptingManager().GetCommonClasses().animationInfo));
    for (size_t i = 0; i < clips.size(); ++i)
    {
        ManagedAnimationInfo* info = reinterpret_cast<ManagedAnimationInfo*>(mono_array_addr_with_size(array, int(element), i));
        mono_gc_wbarrier_generic_store(&info->clip, WrapperOrNull(clips[i].clip));
        info->weight = clips[i].weight;
    }
    return array;
}
}

static bool Animator_Get_Custom_PropIsHuman(ScriptingObjectPtr self) { return Self(self).IsHuman(); }
static float Animator_Get_Custom_PropHumanScale(ScriptingObjectPtr self) { return Self(self).GetHumanScale(); }
static Vector3f Animator_Get_Custom_PropDeltaPosition(ScriptingObjectPtr self) { return Self(self).GetDeltaPosition(); }
static Quaternionf Animator_Get_Custom_PropDeltaRotation(ScriptingObjectPtr self) { return Self(self).GetDeltaRotation(); }
static void Animator_CUSTOM_INTERNAL_get_rootPosition(ScriptingObjectPtr self, Vector3f& value) { value = Self(self).GetAvatarPosition(); }
static void Animator_CUSTOM_INTERNAL_set_rootPosition(ScriptingObjectPtr self, const Vector3f& value) { Self(self).SetAvatarPosition(value); }
static void Animator_CUSTOM_INTERNAL_get_rootRotation(ScriptingObjectPtr self, Quaternionf& value) { value = Self(self).GetAvatarRotation(); }
static void Animator_CUSTOM_INTERNAL_set_rootRotation(ScriptingObjectPtr self, const Quaternionf& value) { Self(self).SetAvatarRotation(value); }
static bool Animator_Get_Custom_PropApplyRootMotion(ScriptingObjectPtr self) { return Self(self).GetApplyRootMotion(); }
static void Animator_Set_Custom_PropApplyRootMotion(ScriptingObjectPtr self, bool value) { Self(self).SetApplyRootMotion(value); }
static bool Animator_Get_Custom_PropAnimatePhysics(ScriptingObjectPtr self) { return Self(self).GetAnimatePhysics(); }
static void Animator_Set_Custom_PropAnimatePhysics(ScriptingObjectPtr self, bool value) { Self(self).SetAnimatePhysics(value); }
static float Animator_Get_Custom_PropGravityWeight(ScriptingObjectPtr self) { return Self(self).GetGravityWeight(); }
static void Animator_CUSTOM_INTERNAL_get_bodyPosition(ScriptingObjectPtr self, Vector3f& value) { value = Self(self).GetBodyPosition(); }
static void Animator_CUSTOM_INTERNAL_set_bodyPosition(ScriptingObjectPtr self, const Vector3f& value) { Self(self).SetBodyPosition(value); }
static void Animator_CUSTOM_INTERNAL_get_bodyRotation(ScriptingObjectPtr self, Quaternionf& value) { value = Self(self).GetBodyRotation(); }
static void Animator_CUSTOM_INTERNAL_set_bodyRotation(ScriptingObjectPtr self, const Quaternionf& value) { Self(self).SetBodyRotation(value); }
static Vector3f Animator_CUSTOM_GetIKPosition(ScriptingObjectPtr self, int goal) { return Self(self).GetGoalPosition(goal); }
static void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(ScriptingObjectPtr self, int goal, const Vector3f& position) { Self(self).SetGoalPosition(goal, position); }
static Quaternionf Animator_CUSTOM_GetIKRotation(ScriptingObjectPtr self, int goal) { return Self(self).GetGoalRotation(goal); }
static void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(ScriptingObjectPtr self, int goal, const Quaternionf& rotation) { Self(self).SetGoalRotation(goal, rotation); }
static float Animator_CUSTOM_GetIKPositionWeight(ScriptingObjectPtr self, int goal) { return Self(self).GetGoalWeightPosition(goal); }
static void Animator_CUSTOM_SetIKPositionWeight(ScriptingObjectPtr self, int goal, float value) { Self(self).SetGoalWeightPosition(goal, value); }
static float Animator_CUSTOM_GetIKRotationWeight(ScriptingObjectPtr self, int goal) { return Self(self).GetGoalWeightRotation(goal); }
static void Animator_CUSTOM_SetIKRotationWeight(ScriptingObjectPtr self, int goal, float value) { Self(self).SetGoalWeightRotation(goal, value); }
static void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(ScriptingObjectPtr self, const Vector3f& position) { Self(self).SetLookAtPosition(position); }
static void Animator_CUSTOM_SetLookAtWeight(ScriptingObjectPtr self, float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    Self(self).SetLookAtBodyWeight(weight * bodyWeight);
    Self(self).SetLookAtHeadWeight(weight * headWeight);
    Self(self).SetLookAtEyesWeight(weight * eyesWeight);
    Self(self).SetLookAtClampWeight(clampWeight);
}
static bool Animator_Get_Custom_PropStabilizeFeet(ScriptingObjectPtr self) { return Self(self).GetStabilizeFeet(); }
static void Animator_Set_Custom_PropStabilizeFeet(ScriptingObjectPtr self, bool value) { Self(self).SetStabilizeFeet(value); }
static int Animator_Get_Custom_PropLayerCount(ScriptingObjectPtr self) { return Self(self).GetHumanLayerCount(); }
static ScriptingStringPtr Animator_CUSTOM_GetLayerName(ScriptingObjectPtr self, int layer) { return MonoStringNew(Self(self).GetHumanLayerName(layer)); }
static float Animator_CUSTOM_GetLayerWeight(ScriptingObjectPtr self, int layer) { return Self(self).GetHumanLayerWeight(layer); }
static void Animator_CUSTOM_SetLayerWeight(ScriptingObjectPtr self, int layer, float weight) { Self(self).SetHumanLayerWeight(layer, weight); }

static ManagedStateInfo StateInfoOf(ScriptingObjectPtr self, int layer, bool current)
{
    ManagedStateInfo record = {};
    Animator::StateInfo info;
    if (Self(self).GetAnimatorStateInfo(layer, current, info))
        record = {int32_t(info.nameHash), info.normalizedTime, info.length, int32_t(info.tagHash), info.loop ? 1 : 0};
    return record;
}
static ManagedStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int layer) { return StateInfoOf(self, layer, true); }
static ManagedStateInfo Animator_CUSTOM_GetNextAnimatorStateInfo(ScriptingObjectPtr self, int layer) { return StateInfoOf(self, layer, false); }
static ManagedTransitionInfo Animator_CUSTOM_GetAnimatorTransitionInfo(ScriptingObjectPtr self, int layer)
{
    ManagedTransitionInfo record = {};
    Animator::TransitionInfo info;
    if (Self(self).GetAnimatorTransitionInfo(layer, info))
        record = {int32_t(info.nameHash), int32_t(info.userNameHash), info.normalizedTime};
    return record;
}
static ScriptingArrayPtr Animator_CUSTOM_GetCurrentAnimationClipState(ScriptingObjectPtr self, int layer) { return ClipStates(self, layer, true); }
static ScriptingArrayPtr Animator_CUSTOM_GetNextAnimationClipState(ScriptingObjectPtr self, int layer) { return ClipStates(self, layer, false); }
static bool Animator_CUSTOM_IsInTransition(ScriptingObjectPtr self, int layer) { return Self(self).IsInTransition(layer); }
static float Animator_Get_Custom_PropFeetPivotActive(ScriptingObjectPtr self) { return Self(self).GetFeetPivotActive(); }
static void Animator_Set_Custom_PropFeetPivotActive(ScriptingObjectPtr self, float value) { Self(self).SetFeetPivotActive(value); }
static float Animator_Get_Custom_PropPivotWeight(ScriptingObjectPtr self) { return Self(self).GetPivotWeight(); }
static Vector3f Animator_Get_Custom_PropPivotPosition(ScriptingObjectPtr self) { return Self(self).GetPivotPosition(); }
static void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(ScriptingObjectPtr self, const Vector3f& position, const Quaternionf& rotation, int target,
                                                      const ManagedMatchTargetWeightMask& mask, float start, float end)
{
    Animator::MatchTargetWeightMask weights;
    weights.positionXYZWeight = mask.positionXYZWeight;
    weights.rotationWeight = mask.rotationWeight;
    Self(self).MatchTarget(position, rotation, target, weights, start, end);
}
static void Animator_CUSTOM_InterruptMatchTarget(ScriptingObjectPtr self, bool complete) { Self(self).InterruptMatchTarget(complete); }
static bool Animator_Get_Custom_PropIsMatchingTarget(ScriptingObjectPtr self) { return Self(self).IsMatchingTarget(); }
static float Animator_Get_Custom_PropSpeed(ScriptingObjectPtr self) { return Self(self).GetSpeed(); }
static void Animator_Set_Custom_PropSpeed(ScriptingObjectPtr self, float value) { Self(self).SetSpeed(value); }
static void Animator_CUSTOM_ForceStateNormalizedTime(ScriptingObjectPtr self, float time) { Self(self).ForceStateNormalizedTime(time); }
static void Animator_CUSTOM_SetTarget(ScriptingObjectPtr self, int target, float time) { Self(self).SetTarget(target, time); }
static Vector3f Animator_Get_Custom_PropTargetPosition(ScriptingObjectPtr self) { return Self(self).GetTargetPosition(); }
static Quaternionf Animator_Get_Custom_PropTargetRotation(ScriptingObjectPtr self) { return Self(self).GetTargetRotation(); }
static bool Animator_CUSTOM_IsControlled(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    Transform& t = ResolveBindingObjectOrRaise<Transform>(transform);
    return Self(self).IsControlled(t);
}
static ScriptingObjectPtr Animator_CUSTOM_GetBoneTransform(ScriptingObjectPtr self, int bone) { return WrapperOrNull(Self(self).GetBoneTransform(bone)); }
static int Animator_Get_Custom_PropCullingMode(ScriptingObjectPtr self) { return Self(self).GetCullingMode(); }
static void Animator_Set_Custom_PropCullingMode(ScriptingObjectPtr self, int mode) { Self(self).SetCullingMode(Animator::CullingMode(mode)); }
static void Animator_CUSTOM_StartPlayback(ScriptingObjectPtr self) { Self(self).StartPlayback(); }
static void Animator_CUSTOM_StopPlayback(ScriptingObjectPtr self) { Self(self).StopPlayback(); }
static float Animator_Get_Custom_PropPlaybackTime(ScriptingObjectPtr self) { return Self(self).GetPlaybackTime(); }
static void Animator_Set_Custom_PropPlaybackTime(ScriptingObjectPtr self, float time) { Self(self).SetPlaybackTime(time); }
static void Animator_CUSTOM_StartRecording(ScriptingObjectPtr self, int frameCount) { Self(self).StartRecording(frameCount); }
static void Animator_CUSTOM_StopRecording(ScriptingObjectPtr self) { Self(self).StopRecording(); }
static float Animator_Get_Custom_PropRecorderStartTime(ScriptingObjectPtr self) { return Self(self).GetRecorderStartTime(); }
// The recorder's times are not settable: the value is ignored and the receiver not even resolved.
static void Animator_Set_Custom_PropRecorderStartTime(ScriptingObjectPtr, float) {}
static float Animator_Get_Custom_PropRecorderStopTime(ScriptingObjectPtr self) { return Self(self).GetRecorderStopTime(); }
static void Animator_Set_Custom_PropRecorderStopTime(ScriptingObjectPtr, float) {}
static ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self)
{
    return WrapperOrNull(Self(self).GetRuntimeAnimatorController());
}
static void Animator_Set_Custom_PropRuntimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller)
{
    RuntimeAnimatorController* resolved = ResolveBindingObject<RuntimeAnimatorController>(controller);
    Self(self).SetRuntimeAnimatorController(resolved);
}
static int Animator_CUSTOM_StringToHash(ScriptingStringPtr name) { return ScriptingStringToCRC32(name); }
static ScriptingObjectPtr Animator_Get_Custom_PropAvatar(ScriptingObjectPtr self) { return WrapperOrNull(Self(self).GetAvatar()); }
static void Animator_Set_Custom_PropAvatar(ScriptingObjectPtr self, ScriptingObjectPtr avatar)
{
    Avatar* resolved = ResolveBindingObject<Avatar>(avatar);
    Self(self).SetAvatar(resolved);
}

// The parameter setters: by name (the hash first, then the receiver) and by hash.
#define NERIN_ANIMATOR_PARAMETER(Kind, Type)                                                                        \
    static void Animator_CUSTOM_Set##Kind##String(ScriptingObjectPtr self, ScriptingStringPtr name, Type value)    \
    {                                                                                                                \
        const int32_t id = ScriptingStringToCRC32(name);                                                             \
        ReportByName(self, Self(self).Set##Kind(uint32_t(id), value), name);                                         \
    }                                                                                                                \
    static void Animator_CUSTOM_Set##Kind##ID(ScriptingObjectPtr self, int id, Type value)                          \
    {                                                                                                                \
        ReportByID(self, Self(self).Set##Kind(uint32_t(id), value), id);                                             \
    }
NERIN_ANIMATOR_PARAMETER(Float, float)
NERIN_ANIMATOR_PARAMETER(Bool, bool)
NERIN_ANIMATOR_PARAMETER(Integer, int)
#undef NERIN_ANIMATOR_PARAMETER

static void Animator_CUSTOM_INTERNAL_CALL_SetVectorString(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector3f& value)
{
    const int32_t id = ScriptingStringToCRC32(name);
    ReportByName(self, Self(self).SetVector(uint32_t(id), value), name);
}
static void Animator_CUSTOM_INTERNAL_CALL_SetVectorID(ScriptingObjectPtr self, int id, const Vector3f& value)
{
    ReportByID(self, Self(self).SetVector(uint32_t(id), value), id);
}
static void Animator_CUSTOM_INTERNAL_CALL_SetQuaternionString(ScriptingObjectPtr self, ScriptingStringPtr name, const Quaternionf& value)
{
    const int32_t id = ScriptingStringToCRC32(name);
    ReportByName(self, Self(self).SetQuaternion(uint32_t(id), value), name);
}
static void Animator_CUSTOM_INTERNAL_CALL_SetQuaternionID(ScriptingObjectPtr self, int id, const Quaternionf& value)
{
    ReportByID(self, Self(self).SetQuaternion(uint32_t(id), value), id);
}

// Getters report the value the engine wrote whatever the result (zero values; the identity rotation for
// a quaternion).
#define NERIN_ANIMATOR_GETTER(Kind, Type, Zero)                                                                     \
    static Type Animator_CUSTOM_Get##Kind##String(ScriptingObjectPtr self, ScriptingStringPtr name)                 \
    {                                                                                                                \
        const int32_t id = ScriptingStringToCRC32(name);                                                             \
        Type value = Zero;                                                                                           \
        ReportByName(self, Self(self).Get##Kind(uint32_t(id), value), name);                                         \
        return value;                                                                                                \
    }                                                                                                                \
    static Type Animator_CUSTOM_Get##Kind##ID(ScriptingObjectPtr self, int id)                                      \
    {                                                                                                                \
        Type value = Zero;                                                                                           \
        ReportByID(self, Self(self).Get##Kind(uint32_t(id), value), id);                                             \
        return value;                                                                                                \
    }
NERIN_ANIMATOR_GETTER(Float, float, 0.0F)
NERIN_ANIMATOR_GETTER(Bool, bool, false)
NERIN_ANIMATOR_GETTER(Integer, int, 0)
NERIN_ANIMATOR_GETTER(Vector, Vector3f, Vector3f(0.0F, 0.0F, 0.0F))
NERIN_ANIMATOR_GETTER(Quaternion, Quaternionf, Quaternionf(0.0F, 0.0F, 0.0F, 1.0F))
#undef NERIN_ANIMATOR_GETTER

static bool Animator_CUSTOM_IsParameterControlledByCurveString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const int32_t id = ScriptingStringToCRC32(name);
    const Animator::GetSetValueResult result = Self(self).ParameterControlledByCurve(uint32_t(id));
    if (result != Animator::kParameterIsControlledByCurve)
        ReportByName(self, result, name);
    return result == Animator::kParameterIsControlledByCurve;
}
static bool Animator_CUSTOM_IsParameterControlledByCurveID(ScriptingObjectPtr self, int id)
{
    const Animator::GetSetValueResult result = Self(self).ParameterControlledByCurve(uint32_t(id));
    if (result != Animator::kParameterIsControlledByCurve)
        ReportByID(self, result, id);
    return result == Animator::kParameterIsControlledByCurve;
}
static void Animator_CUSTOM_SetFloatStringDamp(ScriptingObjectPtr self, ScriptingStringPtr name, float value, float dampTime, float deltaTime)
{
    const int32_t id = ScriptingStringToCRC32(name);
    ReportByName(self, Self(self).SetFloatDamp(uint32_t(id), value, dampTime, deltaTime), name);
}
static void Animator_CUSTOM_SetFloatIDDamp(ScriptingObjectPtr self, int id, float value, float dampTime, float deltaTime)
{
    ReportByID(self, Self(self).SetFloatDamp(uint32_t(id), value, dampTime, deltaTime), id);
}
static bool Animator_Get_Custom_PropLayersAffectMassCenter(ScriptingObjectPtr self) { return Self(self).GetLayersAffectMassCenter(); }
static void Animator_Set_Custom_PropLayersAffectMassCenter(ScriptingObjectPtr self, bool value) { Self(self).SetLayersAffectMassCenter(value); }
static float Animator_Get_Custom_PropLeftFeetBottomHeight(ScriptingObjectPtr self) { return Self(self).GetLeftFeetBottomHeight(); }
static float Animator_Get_Custom_PropRightFeetBottomHeight(ScriptingObjectPtr self) { return Self(self).GetRightFeetBottomHeight(); }
static void Animator_CUSTOM_Update(ScriptingObjectPtr self, float deltaTime) { Self(self).Update(deltaTime); }
static bool Animator_Get_Custom_PropIsInManagerList(ScriptingObjectPtr self) { return Self(self).IsInManagerList(); }
static bool Animator_Get_Custom_PropLogWarnings(ScriptingObjectPtr self) { return Self(self).GetLogWarnings(); }
static void Animator_Set_Custom_PropLogWarnings(ScriptingObjectPtr self, bool value) { Self(self).SetLogWarnings(value); }

NERIN_BINDING_FILE(AnimatorBindings)
