// Legacy animation binding file: animation events (records that scripts make and that event callbacks
// receive), clips, free-standing curves owned by their managed objects, the Animation component and its
// states. Events, curves and states are managed objects that hold the address of a native record in
// their first field; events handed to a callback may be read but not changed, and are out of scope once
// the callback returned.

#include <algorithm>
#include <climits>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventFiring.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Curves/AnimationCurveUtility.h"
#include "Runtime/ExportGenerated/Animations.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// ---------------------------------------------------------------------------------------------------------
// Events

struct ManagedAnimationEvent
{
    MonoObject header;
    AnimationEvent* record;
    int32_t source;
};

AnimationEvent& EventOf(ScriptingObjectPtr self)
{
    AnimationEvent* record = self != nullptr ? reinterpret_cast<ManagedAnimationEvent*>(self)->record : nullptr;
    if (record == nullptr)
        RaiseNullException("Animation Event is out of scope");
    return *record;
}

// Setters: only events made by scripts may change.
AnimationEvent& WritableEventOf(ScriptingObjectPtr self)
{
    if (self != nullptr && reinterpret_cast<ManagedAnimationEvent*>(self)->source != kAnimationEventFromScript)
        RaiseMonoException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    return EventOf(self);
}

// ---------------------------------------------------------------------------------------------------------
// States

AnimationState& StateOf(ScriptingObjectPtr self)
{
    AnimationState* state = static_cast<AnimationState*>(GetNativeRecordFromHolder(self));
    if (state == nullptr)
        RaiseNullException("");
    return *state;
}

AnimationCurve& CurveOf(ScriptingObjectPtr self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(GetNativeRecordFromHolder(self));
    if (curve == nullptr)
        RaiseNullException("");
    return *curve;
}

Animation& AnimationOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Animation>(self); }
AnimationClip& ClipOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<AnimationClip>(self); }

std::string ToString(ScriptingStringPtr text) { return MonoStringToCpp(text); }

ScriptingObjectPtr ObjectOrNull(Object* object) { return object != nullptr ? ObjectToScriptingObjectImpl(object) : nullptr; }

void RaiseIndex() { RaiseOutOfRangeException(""); }
}  // namespace

// The state's managed object, made on first use and found again through the state's weak handle; the
// state clears its pointer when it goes.
ScriptingObjectPtr AnimationStateToScripting(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    if (state->GetScriptHandle() != 0)
    {
        if (MonoObject* existing = scripting_gchandle_get_target(state->GetScriptHandle()))
            return existing;
        scripting_gchandle_free(state->GetScriptHandle());
        state->SetScriptHandle(0);
    }
    MonoClass* klass = GetScriptingManager().GetCommonClasses().animationState;
    if (klass == nullptr)
        return nullptr;
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    if (wrapper == nullptr)
        return nullptr;
    SetNativeRecordOnHolder(wrapper, state);
    state->SetScriptHandle(scripting_gchandle_weak_new(wrapper));
    return wrapper;
}

// ---------------------------------------------------------------------------------------------------------
// AnimationEvent

static void AnimationEvent_CUSTOM_Create(ScriptingObjectPtr self)
{
    AnimationEvent* record = NERIN_NEW(AnimationEvent, kMemAnimation)();
    reinterpret_cast<ManagedAnimationEvent*>(self)->record = record;
}

static void AnimationEvent_CUSTOM_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    ManagedAnimationEvent* managed = reinterpret_cast<ManagedAnimationEvent*>(self);
    if (managed->record == nullptr)
        return;
    NERIN_DELETE(managed->record, kMemAnimation);
    managed->record = nullptr;
}

static ScriptingStringPtr AnimationEvent_Get_Custom_PropData(ScriptingObjectPtr self) { return MonoStringNew(EventOf(self).data); }
static void AnimationEvent_Set_Custom_PropData(ScriptingObjectPtr self, ScriptingStringPtr value) { WritableEventOf(self).data = ToString(value); }
static ScriptingStringPtr AnimationEvent_Get_Custom_PropStringParameter(ScriptingObjectPtr self) { return MonoStringNew(EventOf(self).data); }
static void AnimationEvent_Set_Custom_PropStringParameter(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    WritableEventOf(self).data = ToString(value);
}
static float AnimationEvent_Get_Custom_PropFloatParameter(ScriptingObjectPtr self) { return EventOf(self).floatParameter; }
static void AnimationEvent_Set_Custom_PropFloatParameter(ScriptingObjectPtr self, float value) { WritableEventOf(self).floatParameter = value; }
static int AnimationEvent_Get_Custom_PropIntParameter(ScriptingObjectPtr self) { return EventOf(self).intParameter; }
static void AnimationEvent_Set_Custom_PropIntParameter(ScriptingObjectPtr self, int value) { WritableEventOf(self).intParameter = value; }
static ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self)
{
    Object* object = EventOf(self).objectReferenceParameter;
    return ObjectOrNull(object);
}
static void AnimationEvent_Set_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AnimationEvent& event = WritableEventOf(self);
    event.objectReferenceParameter = PPtr<Object>(ResolveBindingObject<Object>(value));
}
static ScriptingStringPtr AnimationEvent_Get_Custom_PropFunctionName(ScriptingObjectPtr self) { return MonoStringNew(EventOf(self).functionName); }
static void AnimationEvent_Set_Custom_PropFunctionName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    WritableEventOf(self).functionName = ToString(value);
}
static float AnimationEvent_Get_Custom_PropTime(ScriptingObjectPtr self) { return EventOf(self).time; }
static void AnimationEvent_Set_Custom_PropTime(ScriptingObjectPtr self, float value) { WritableEventOf(self).time = value; }
static int AnimationEvent_Get_Custom_PropMessageOptions(ScriptingObjectPtr self) { return EventOf(self).messageOptions; }
static void AnimationEvent_Set_Custom_PropMessageOptions(ScriptingObjectPtr self, int value) { WritableEventOf(self).messageOptions = value; }
static ScriptingObjectPtr AnimationEvent_Get_Custom_PropAnimationState(ScriptingObjectPtr self)
{
    return AnimationStateToScripting(EventOf(self).stateSender);
}

// ---------------------------------------------------------------------------------------------------------
// AnimationClip

static void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptingObjectPtr self)
{
    AnimationClip* clip = NERIN_NEW(AnimationClip, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(clip);
    clip->Reset();
    ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

static float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self) { return ClipOf(self).GetRange().second; }
static float AnimationClip_Get_Custom_PropStartTime(ScriptingObjectPtr self) { return ClipOf(self).GetRange().first; }
static float AnimationClip_Get_Custom_PropStopTime(ScriptingObjectPtr self) { return ClipOf(self).GetRange().second; }
static float AnimationClip_Get_Custom_PropFrameRate(ScriptingObjectPtr self) { return ClipOf(self).GetSampleRate(); }

static void AnimationClip_CUSTOM_SetCurve(ScriptingObjectPtr self, ScriptingStringPtr relativePath, ScriptingSystemTypeObjectPtr type,
                                          ScriptingStringPtr propertyName, ScriptingObjectPtr curve)
{
    AnimationClip& clip = ClipOf(self);
    if (type == nullptr)
        RaiseNullException("(null)");
    MonoClass* klass = scripting_class_from_systemtypeinstance(type, GetScriptingManager().GetScriptingTypeRegistry());
    const int classID = klass != nullptr ? GetClassIDFromScriptingClass(klass) : -1;
    PPtr<MonoScript> script;
    if (classID == ClassID(RiduRerereviz))
    {
        MonoScript* found = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
        if (found == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        script = PPtr<MonoScript>(found);
    }
    AnimationCurve* native = curve != nullptr ? static_cast<AnimationCurve*>(GetNativeRecordFromHolder(curve)) : nullptr;
    clip.SetCurve(ToString(relativePath), classID, script, ToString(propertyName), native);
}

static void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(ScriptingObjectPtr self) { ClipOf(self).EnsureQuaternionContinuity(); }
static void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(ScriptingObjectPtr self) { ClipOf(self).ClearCurves(); }
static int AnimationClip_Get_Custom_PropWrapMode(ScriptingObjectPtr self) { return ClipOf(self).GetWrapMode(); }
static void AnimationClip_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value) { ClipOf(self).SetWrapMode(value); }

static void AnimationClip_CUSTOM_AddEvent(ScriptingObjectPtr self, ScriptingObjectPtr event)
{
    AnimationClip& clip = ClipOf(self);
    AnimationEvent* record = event != nullptr ? reinterpret_cast<ManagedAnimationEvent*>(event)->record : nullptr;
    if (record == nullptr)
        RaiseNullException("(null)");
    clip.AddRuntimeEvent(*record);
}

static void AnimationClip_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB& value) { value = ClipOf(self).GetBounds(); }
static void AnimationClip_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB& value) { ClipOf(self).SetBounds(value); }

// ---------------------------------------------------------------------------------------------------------
// AnimationCurve

static void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    AnimationCurve* curve = static_cast<AnimationCurve*>(GetNativeRecordFromHolder(self));
    if (curve == nullptr)
        return;
    SetNativeRecordOnHolder(self, nullptr);
    NERIN_DELETE(curve, kMemAnimation);
}

static float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time) { return CurveOf(self).Evaluate(time); }
static int AnimationCurve_CUSTOM_AddKey(ScriptingObjectPtr self, float time, float value) { return AddKeySmoothTangents(CurveOf(self), time, value); }
static int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(ScriptingObjectPtr self, const Keyframe& key) { return CurveOf(self).AddKey(key); }

static int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(ScriptingObjectPtr self, int index, const Keyframe& key)
{
    if (index < 0)
        RaiseIndex();
    AnimationCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        RaiseIndex();
    return MoveCurveKey(curve, index, key);
}

static void AnimationCurve_CUSTOM_RemoveKey(ScriptingObjectPtr self, int index)
{
    if (index < 0)
        RaiseIndex();
    AnimationCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        RaiseIndex();
    curve.RemoveKeys(curve.begin() + index, curve.begin() + index + 1);
}

static int AnimationCurve_Get_Custom_PropLength(ScriptingObjectPtr self) { return CurveOf(self).GetKeyCount(); }

static void AnimationCurve_CUSTOM_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve& curve = CurveOf(self);
    const Keyframe* first = keys != nullptr ? reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0)) : nullptr;
    const size_t count = keys != nullptr ? mono_array_length(keys) : 0;
    curve.Assign(first, first + count);
    std::stable_sort(curve.begin(), curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

static Keyframe AnimationCurve_CUSTOM_GetKey_Internal(ScriptingObjectPtr self, int index)
{
    if (index < 0)
        RaiseIndex();
    AnimationCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        RaiseIndex();
    return curve.GetKey(index);
}

static ScriptingArrayPtr AnimationCurve_CUSTOM_GetKeys(ScriptingObjectPtr self)
{
    AnimationCurve& curve = CurveOf(self);
    ScriptingArrayPtr keys = CreateScriptingArray(GetScriptingManager().GetCommonClasses().keyframe, curve.GetKeyCount());
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        *reinterpret_cast<Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), size_t(i))) = curve.GetKey(i);
    return keys;
}

static void AnimationCurve_CUSTOM_SmoothTangents(ScriptingObjectPtr self, int index, float weight)
{
    if (index < 0)
        RaiseIndex();
    AnimationCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        RaiseIndex();
    RecalculateSplineSlope(curve, index, weight);
}

static int AnimationCurve_Get_Custom_PropPreWrapMode(ScriptingObjectPtr self) { return CurveOf(self).GetPreInfinity(); }
static void AnimationCurve_Set_Custom_PropPreWrapMode(ScriptingObjectPtr self, int value) { CurveOf(self).SetPreInfinity(value); }
static int AnimationCurve_Get_Custom_PropPostWrapMode(ScriptingObjectPtr self) { return CurveOf(self).GetPostInfinity(); }
static void AnimationCurve_Set_Custom_PropPostWrapMode(ScriptingObjectPtr self, int value) { CurveOf(self).SetPostInfinity(value); }

static void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve* curve = NERIN_NEW(AnimationCurve, kMemAnimation)();
    SetNativeRecordOnHolder(self, curve);
    if (keys != nullptr)
        AnimationCurve_CUSTOM_SetKeys(self, keys);
}

// ---------------------------------------------------------------------------------------------------------
// Animation

static ScriptingObjectPtr Animation_Get_Custom_PropClip(ScriptingObjectPtr self) { return ObjectOrNull(AnimationOf(self).GetClip()); }
static void Animation_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AnimationOf(self).SetClip(PPtr<AnimationClip>(clip != nullptr ? GetInstanceIDFromScriptingWrapper(clip) : 0));
}
static bool Animation_Get_Custom_PropPlayAutomatically(ScriptingObjectPtr self) { return AnimationOf(self).GetPlayAutomatically(); }
static void Animation_Set_Custom_PropPlayAutomatically(ScriptingObjectPtr self, MonoBoolean value) { AnimationOf(self).SetPlayAutomatically(value != 0); }
static int Animation_Get_Custom_PropWrapMode(ScriptingObjectPtr self) { return AnimationOf(self).GetWrapMode(); }
static void Animation_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value) { AnimationOf(self).SetWrapMode(value); }
static void Animation_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self) { AnimationOf(self).Stop(); }
static void Animation_CUSTOM_Internal_StopByName(ScriptingObjectPtr self, ScriptingStringPtr name) { AnimationOf(self).Stop(ToString(name)); }
static void Animation_CUSTOM_Internal_RewindByName(ScriptingObjectPtr self, ScriptingStringPtr name) { AnimationOf(self).Rewind(ToString(name)); }
static void Animation_CUSTOM_INTERNAL_CALL_Rewind(ScriptingObjectPtr self) { AnimationOf(self).Rewind(); }
static void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptingObjectPtr self) { AnimationOf(self).Sample(); }
static bool Animation_Get_Custom_PropIsPlaying(ScriptingObjectPtr self) { return AnimationOf(self).IsPlaying(); }
static bool Animation_CUSTOM_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name) { return AnimationOf(self).IsPlaying(ToString(name)); }
static bool Animation_CUSTOM_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int mode) { return AnimationOf(self).Play(ToString(name), mode); }
static void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int mode)
{
    AnimationOf(self).CrossFade(ToString(name), fadeLength, mode);
}
static void Animation_CUSTOM_Blend(ScriptingObjectPtr self, ScriptingStringPtr name, float targetWeight, float fadeLength)
{
    AnimationOf(self).Blend(ToString(name), targetWeight, fadeLength);
}
static ScriptingObjectPtr Animation_CUSTOM_CrossFadeQueued(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int queue, int mode)
{
    return AnimationStateToScripting(AnimationOf(self).QueueCrossFade(ToString(name), fadeLength, queue, mode));
}
static ScriptingObjectPtr Animation_CUSTOM_PlayQueued(ScriptingObjectPtr self, ScriptingStringPtr name, int queue, int mode)
{
    return AnimationStateToScripting(AnimationOf(self).QueueCrossFade(ToString(name), 0.0F, queue, mode));
}
static void Animation_CUSTOM_AddClip(ScriptingObjectPtr self, ScriptingObjectPtr clip, ScriptingStringPtr newName, int firstFrame, int lastFrame,
                                     MonoBoolean addLoopFrame)
{
    Animation& animation = AnimationOf(self);
    AnimationClip& source = ClipOf(clip);
    animation.AddClip(source, ToString(newName), firstFrame, lastFrame, addLoopFrame != 0);
}
static void Animation_CUSTOM_RemoveClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    Animation& animation = AnimationOf(self);
    animation.RemoveClip(ClipOf(clip));
}
static int Animation_CUSTOM_GetClipCount(ScriptingObjectPtr self) { return AnimationOf(self).GetClipCount(); }
static void Animation_CUSTOM_RemoveClip2(ScriptingObjectPtr self, ScriptingStringPtr name) { AnimationOf(self).RemoveClip(ToString(name)); }
static bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int mode) { return AnimationOf(self).Play(mode); }
static void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(ScriptingObjectPtr self, int layer) { AnimationOf(self).SyncLayer(layer); }
static ScriptingObjectPtr Animation_CUSTOM_GetState(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return AnimationStateToScripting(AnimationOf(self).GetState(ToString(name)));
}
static ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int index)
{
    Animation& animation = AnimationOf(self);
    animation.BuildAnimationStates();
    if (index < 0 || index >= int(animation.GetStates().size()))
        RaiseMonoException("Animation State out of bounds!");
    return AnimationStateToScripting(animation.GetStates()[size_t(index)]);
}
static int Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self)
{
    Animation& animation = AnimationOf(self);
    animation.BuildAnimationStates();
    return int(animation.GetStates().size());
}
static bool Animation_Get_Custom_PropAnimatePhysics(ScriptingObjectPtr self) { return AnimationOf(self).GetAnimatePhysics(); }
static void Animation_Set_Custom_PropAnimatePhysics(ScriptingObjectPtr self, MonoBoolean value) { AnimationOf(self).SetAnimatePhysics(value != 0); }
static bool Animation_Get_Custom_PropAnimateOnlyIfVisible(ScriptingObjectPtr self)
{
    return AnimationOf(self).GetCullingType() == Animation::kCulling_BasedOnRenderers;
}
static void Animation_Set_Custom_PropAnimateOnlyIfVisible(ScriptingObjectPtr self, MonoBoolean value)
{
    AnimationOf(self).SetCullingType(value != 0 ? Animation::kCulling_BasedOnRenderers : Animation::kCulling_AlwaysAnimate);
}
static int Animation_Get_Custom_PropCullingType(ScriptingObjectPtr self) { return AnimationOf(self).GetCullingType(); }
static void Animation_Set_Custom_PropCullingType(ScriptingObjectPtr self, int value) { AnimationOf(self).SetCullingType(value); }
static void Animation_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB& value)
{
    Animation& animation = AnimationOf(self);
    if (animation.GetCullingType() == Animation::kCulling_BasedOnClipBounds)
        value = animation.GetClipAABB();
    else if (animation.GetCullingType() == Animation::kCulling_BasedOnUserBounds)
        value = animation.GetUserAABB();
    else
        value = AABB();
}
static void Animation_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB& value)
{
    Animation& animation = AnimationOf(self);
    animation.SetUserAABB(value);
    animation.SetCullingType(Animation::kCulling_BasedOnUserBounds);
}

// ---------------------------------------------------------------------------------------------------------
// AnimationState

static bool AnimationState_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return StateOf(self).GetEnabled(); }
static void AnimationState_Set_Custom_PropEnabled(ScriptingObjectPtr self, MonoBoolean value) { StateOf(self).SetEnabled(value != 0); }
static float AnimationState_Get_Custom_PropWeight(ScriptingObjectPtr self) { return StateOf(self).GetWeight(); }
static void AnimationState_Set_Custom_PropWeight(ScriptingObjectPtr self, float value) { StateOf(self).SetWeight(value); }
static int AnimationState_Get_Custom_PropWrapMode(ScriptingObjectPtr self) { return StateOf(self).GetWrapMode(); }
static void AnimationState_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value) { StateOf(self).SetWrapMode(value); }
static float AnimationState_Get_Custom_PropTime(ScriptingObjectPtr self) { return float(StateOf(self).GetTime()); }
static void AnimationState_Set_Custom_PropTime(ScriptingObjectPtr self, float value) { StateOf(self).SetTime(value); }
static float AnimationState_Get_Custom_PropNormalizedTime(ScriptingObjectPtr self)
{
    AnimationState& state = StateOf(self);
    return float(state.GetTime() / double(state.GetLength()));
}
static void AnimationState_Set_Custom_PropNormalizedTime(ScriptingObjectPtr self, float value)
{
    AnimationState& state = StateOf(self);
    state.SetTime(value * state.GetLength());
}
static float AnimationState_Get_Custom_PropSpeed(ScriptingObjectPtr self) { return StateOf(self).GetSpeed(); }
static void AnimationState_Set_Custom_PropSpeed(ScriptingObjectPtr self, float value) { StateOf(self).SetSpeed(value); }
static float AnimationState_Get_Custom_PropNormalizedSpeed(ScriptingObjectPtr self)
{
    AnimationState& state = StateOf(self);
    return state.GetSpeed() / state.GetLength();
}
static void AnimationState_Set_Custom_PropNormalizedSpeed(ScriptingObjectPtr self, float value)
{
    AnimationState& state = StateOf(self);
    state.SetRawSpeed(value * state.GetLength());
}
static float AnimationState_Get_Custom_PropLength(ScriptingObjectPtr self) { return StateOf(self).GetLength(); }
static int AnimationState_Get_Custom_PropLayer(ScriptingObjectPtr self) { return StateOf(self).GetLayer(); }
static void AnimationState_Set_Custom_PropLayer(ScriptingObjectPtr self, int value) { StateOf(self).SetLayer(value); }
static ScriptingObjectPtr AnimationState_Get_Custom_PropClip(ScriptingObjectPtr self) { return ObjectOrNull(StateOf(self).GetClip()); }
static void AnimationState_CUSTOM_AddMixingTransform(ScriptingObjectPtr self, ScriptingObjectPtr mix, MonoBoolean recursive)
{
    AnimationState& state = StateOf(self);
    state.AddMixingTransform(ResolveBindingObjectOrRaise<Transform>(mix), recursive != 0);
}
static void AnimationState_CUSTOM_RemoveMixingTransform(ScriptingObjectPtr self, ScriptingObjectPtr mix)
{
    AnimationState& state = StateOf(self);
    state.RemoveMixingTransform(ResolveBindingObjectOrRaise<Transform>(mix));
}
static ScriptingStringPtr AnimationState_Get_Custom_PropName(ScriptingObjectPtr self) { return MonoStringNew(StateOf(self).GetName()); }
static void AnimationState_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value) { StateOf(self).SetName(ToString(value)); }
static int AnimationState_Get_Custom_PropBlendMode(ScriptingObjectPtr self) { return StateOf(self).GetBlendMode(); }
static void AnimationState_Set_Custom_PropBlendMode(ScriptingObjectPtr self, int value) { StateOf(self).SetBlendMode(value); }

NERIN_BINDING_FILE(Animations)
