#pragma once
// AnimationState: one clip playing on a legacy Animation component. It owns the clip's playback time,
// speed, weight and weight fades, wrap mode, layer, blend mode, the transforms it is limited to and the
// progress through the clip's events. The component advances each enabled state once per update; the
// state moves its time, maps it into the clip's range, fires the events it passes over, advances its
// weight fade and reports whether it stopped. States are plain heap objects owned by their component;
// the clip only links them. Main thread only; event handlers may call back into the state and its
// component while it fires.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/IntrusiveList.h"

class Animation;
class AnimationClip;
class Transform;

class AnimationState
{
public:
    enum BlendMode { kBlend = 0, kAdditive = 1 };
    // Where the event sweep stands.
    enum EventPosition { kEventIndexValid = 0, kEventResync = 1, kEventNoneAhead = 2, kEventPausedOnEvent = 3 };
    enum DirtyBits { kRebindDirtyMask = 1, kLayersDirtyMask = 2 };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // (Re)initialises the state for a clip: disabled, weight 0, time 0, speed 1, layer 0.
    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    void SetTime(float time);
    void SetWrapMode(int mode);
    void SetSpeed(float speed);
    void SetEnabled(bool enabled);
    void Stop();
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    void SetupStopTime();

    // Advances time, fires the events passed and advances the fades; true when the state stopped here.
    bool UpdateAnimationState(double globalTime, Animation& owner);
    // One event sweep towards `target`; false when a handler moved the state's time (the sweep ended).
    // The time of an interrupted reversal is offset + (event time - reference), negated when asked.
    bool FireEvents(float deltaTime, float target, bool forward, Animation& owner, float reference, double offset, bool negate);
    // Automatic fade-out and weight fade; true when the state stopped.
    bool UpdateFading(float deltaTime);
    // The weight fade alone; `complete` reaches the target at once. True when the state stopped.
    bool UpdateBlendingWeight(float deltaTime, bool complete);

    // Revive a just-stopped state for one more sampling of its final pose, and undo that.
    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    bool ShouldMixTransform(Transform& transform) const;
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);

    // One curve slot per bound curve of the owning component.
    typedef void* CurvePtr;
    void AllocateCurves(size_t count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    CurvePtr* GetCurves() const { return m_Curves; }
    size_t GetCurveCount() const { return m_CurveCount; }

    // Accessors.
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; m_DirtyMask |= kLayersDirtyMask; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    // Stores both speed values without the direction bookkeeping of SetSpeed.
    void SetRawSpeed(float speed) { m_Speed = m_SyncedSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetWeightDelta() const { return m_WeightDelta; }
    bool GetEnabled() const { return m_Enabled; }
    bool IsFading() const { return m_Fading; }
    bool GetStopWhenFaded() const { return m_StopWhenFaded; }
    bool GetAutoCleanup() const { return m_AutoCleanup; }
    void SetAutoCleanup() { m_AutoCleanup = true; }
    bool ShouldCleanup() const { return m_ShouldCleanup; }
    void ForceAutoCleanup() { m_AutoCleanup = true; m_ShouldCleanup = true; }
    bool IsClone() const { return m_IsClone; }
    bool HasEvents() const { return m_HasEvents; }
    int GetEventPosition() const { return m_EventPosition; }
    int GetEventIndex() const { return m_EventIndex; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(uint32_t mask) { m_DirtyMask = mask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    const std::pair<float, float>& GetRange() const { return m_Range; }
    float GetLength() const { return m_Range.second; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    // Active: has a clip, is enabled and weighs more than 0.0001.
    bool IsActive() const { return m_Clip != nullptr && m_Enabled && m_Weight > 0.0001F; }

    // Called by the clip after every modification, and with a null clip when it is destroyed: the states
    // follow the change, or drop the clip.
    static void DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states);

    // The managed wrapper's handle, made on demand by the bindings; 0 for none.
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint32_t handle) { m_ScriptHandle = handle; }

private:
    void StopFromFade();
    float CycleNumber(double time) const;

    uint32_t m_ScriptHandle;
    CurvePtr* m_Curves;
    size_t m_CurveCount;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastGlobalTime;
    int32_t m_Layer;
    float m_Speed;
    float m_SyncedSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_TargetWeight;
    bool m_Fading;
    bool m_Enabled;
    bool m_StopWhenFaded;
    bool m_AutoCleanup;
    bool m_OwnsCurves;
    bool m_FadingOut;
    bool m_ShouldCleanup;
    bool m_HasEvents;
    bool m_IsClone;
    int m_EventPosition;
    int32_t m_EventIndex;
    uint32_t m_DirtyMask;
    int32_t m_WrapMode;
    int32_t m_BlendMode;
    float m_WeightDelta;
    float m_SavedWrappedTime;
    float m_SavedWeight;
    std::pair<float, float> m_Range;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    // Transform instance ID to "recursive".
    std::map<int, bool> m_MixingTransforms;
};
