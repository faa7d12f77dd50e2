#pragma once
// Animation (class 111): the legacy animation component. It holds a list of legacy clips and a default
// clip, builds one AnimationState per clip and plays, cross-fades, blends, queues, stops and rewinds
// them, on one layer or all. The animation manager updates it once per frame, or once per fixed step
// when it animates physics: its states advance and fire their events, queued clips start, and when
// anything plays the states' curves are bound once to the hierarchy below the component and their
// layered blend is written into transforms, fields, blend shapes and materials (AnimationBlending.cpp).
// By its culling type it stops being updated while nothing of it is seen (AnimationCulling.cpp).
//
// Event handlers run inside the update and may call back into the component: states they remove are
// only marked while the update walks its states and are deleted once it is done. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransformChangeList.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"

class AnimationClip;
class AnimationState;
class Renderer;

class Animation : public Behaviour, public Nerin::SceneCulledAnimation
{
    NERIN_DECLARE_OBJECT(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Animation)
public:
    enum CullingType { kCulling_AlwaysAnimate = 0, kCulling_BasedOnRenderers = 1, kCulling_BasedOnClipBounds = 2, kCulling_BasedOnUserBounds = 3 };
    // Play modes: act on the target's layer, on all layers; 1 asks Play to queue.
    enum PlayMode { kStopSameLayer = 0, kPlayQueuedDeprecated = 1, kStopAll = 4 };
    enum QueueMode { kCompleteOthers = 0, kPlayNow = 2 };
    enum { kActiveStateCapacity = 32 };
    enum DirtyBits { kRebindDirtyMask = 1, kLayersDirtyMask = 2 };

    struct QueuedAnimation
    {
        int playMode = 0;
        int queueMode = 0;
        float fadeTime = 0.0F;
        AnimationState* state = nullptr;
    };

    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::vector<PPtr<AnimationClip>> Animations;
    typedef std::vector<QueuedAnimation> QueuedAnimations;

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Clips.
    void AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(const std::string& name);
    void RemoveClip(AnimationClip& clip);
    void SetClips(const Animations& clips);
    const Animations& GetClips() const { return m_Animations; }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    AnimationClip* GetClip() const;
    int GetClipCount() const { return int(m_Animations.size()); }
    AnimationClip* GetClipWithNameSerialized(const std::string& name) const;
    // The clip when it is legacy; else null, with a warning for a non-legacy clip.
    AnimationClip* GetClipLegacyWarning(AnimationClip* clip) const;

    // States.
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationState* GetState(AnimationState* state);
    AnimationState* CloneAnimation(AnimationState* state);
    void ReleaseAnimationStates();
    const AnimationStates& GetStates() const { return m_States; }
    const QueuedAnimations& GetQueued() const { return m_Queued; }

    // Playback.
    bool Play(int mode);
    bool Play(const std::string& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueued);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void Stop(const std::string& name);
    void Stop(AnimationState& state);
    void Rewind();
    void Rewind(const std::string& name);
    void Rewind(AnimationState& state);
    bool IsPlaying();
    bool IsPlaying(const std::string& name);
    bool IsPlayingLayer(int layer);
    void SyncLayerTime(int layer);
    // Runs the layer in step on every update; nothing when it already does.
    void SyncLayer(int layer);
    const std::vector<int>& GetSyncLayers() const { return m_SyncLayers; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }

    // Update.
    void UpdateAnimation(double time);
    void SetAnimatePhysics(bool animatePhysics);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

    // Sampling (AnimationBlending.cpp).
    void Sample();
    void SampleInternal();
    void ValidateBoundCurves();
    void CleanupBoundCurves();
    void RebuildStateForEverything();
    void SortAnimationStates();
    bool RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void SendTransformChangedToCachedTransform();
    void SampleDefaultClip(double time);
    const BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }

    // Culling (AnimationCulling.cpp).
    void SetCullingType(int type);
    int GetCullingType() const { return m_CullingType; }
    bool IsVisible() const { return m_Visible; }
    void RecomputeContainedRenderers();
    void ClearContainedRenderers();
    void RemoveContainedRenderer(Renderer* renderer);
    void CheckRendererVisibleState();
    const std::vector<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    void SetVisibleRenderers(bool visible) { SetVisibleInternal(visible); }
    void SetVisibleBounds(bool visible) override { SetVisibleInternal(visible); }
    void GetWorldAABB(AABB& out) override;
    uint32_t GetCullingLayer() const override;
    AABB CalculateClipBounds() const;
    void RecalculateBounds() { m_ClipAABB = CalculateClipBounds(); }
    void SetUserAABBFromClipAABB() { m_UserAABB = m_ClipAABB = CalculateClipBounds(); }
    const AABB& GetClipAABB() const { return m_ClipAABB; }
    const AABB& GetUserAABB() const { return m_UserAABB; }
    void SetUserAABB(const AABB& box) { m_UserAABB = box; }

private:
    friend void AnimationVisibilityCallback(void* userData, void* sender, int eventKind);
    void UpdateAnimationInternal(double time);
    void UpdateQueuedAnimations(bool& needsSampling);
    void SetVisibleInternal(bool visible);
    AnimationState* CreateState(AnimationClip& clip, const std::string& name);
    // Deletes the state at once, or marks it while the update walks the states.
    void DeleteState(size_t index);
    void DeleteMarkedStates();
    void RemoveFromQueue(AnimationState* state);
    void LogWrongState(const AnimationState& state) const;
    void LogStateNotFound(const std::string& name) const;
    void UnlinkFromScene();
    void LinkIntoScene();

    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int32_t m_CullingType;
    AnimationTransforms m_TransformRoots;
    TransformChangeList m_TransformChanges;
    int m_ChannelMask;
    std::vector<Renderer*> m_ContainedRenderers;
    BoundCurves m_BoundCurves;
    BoundMaterials m_BoundMaterials;
    AnimationStates m_States;
    AnimationState* m_ActiveStates[kActiveStateCapacity];
    int m_ActiveStateCount;
    uint32_t m_DirtyMask;
    ListNode<Animation> m_ManagerNode;
    std::vector<int> m_SyncLayers;
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    QueuedAnimations m_Queued;
    AABB m_ClipAABB;
    AABB m_UserAABB;
    // While above 0 the update walks m_States; deletions wait for it.
    int m_UpdateDepth;
    // The object destruction count when the bound owners were last looked up (ValidateBoundCurves).
    uint64_t m_DestructionsValidated;
    std::vector<AnimationState*> m_PendingDeletion;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", TransferMetaFlags(2048));
    transfer.Transfer(m_Animations, "m_Animations", TransferMetaFlags(2048));
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", TransferMetaFlags(2048));
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    if (transfer.IsOldVersion(2))
    {
        bool animateOnlyIfVisible = false;
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = animateOnlyIfVisible ? kCulling_BasedOnRenderers : kCulling_AlwaysAnimate;
    }
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB");
}

// The game time states are advanced with: the time manager's current time, 0 without one.
double GetAnimationGlobalTime();

void RegisterClass_Animation();
