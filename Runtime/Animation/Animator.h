#pragma once
// Animator (class 95): the component that plays an animator controller on its game object's hierarchy
// through an avatar. Animator.cpp holds the stored fields (avatar and controller references, culling
// mode, root-motion and physics flags), defaults and accessors; AnimatorBinding.cpp the binding to the
// assets (bound transforms found by name below the animator, the per-instance data of the animation
// core library from the animator's own allocator, layer masks, clips, and the avatar memory as one
// compact block, released by the assets' change messages); AnimatorParameters.cpp the parameters,
// layer and state queries; AnimatorUpdate.cpp the two update passes (jobs on the job scheduler, the
// main thread's messages and moves between them) and recording with in-place playback; AnimatorIK.cpp
// the IK goals, look-at, body and root set by scripts, the target-matching requests and the matching
// step that steers the root motion onto a match; AnimatorCulling.cpp the visibility culling by the
// renderers below the animator. Queries on an animator that is not bound answer neutral values. Main
// thread only, except the update's jobs (one per animator, each touching only its animator's own data and
// bound transforms).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/UserList.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace statemachine { struct StateMachineMemory; }
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
    struct SkeletonMask;
    struct SkeletonMaskElement;
}
namespace animation
{
    struct AnimationSet;
    struct AnimationSetMemory;
    struct BlendTreeNodeConstant;
    struct BlendTreeWorkspace;
    struct ClipMuscleConstant;
    struct ClipMuscleMemory;
    struct ClipMuscleOutput;
    struct ControllerConstant;
    struct ControllerMemory;
    struct AvatarConstant;
    struct AvatarInput;
    struct AvatarMemory;
    struct AvatarOutput;
    struct AvatarWorkspace;
}
}
class AnimationClip;
class Avatar;
class AnimatorController;
class RuntimeAnimatorController;
class Renderer;
class Transform;
namespace Nerin { class Component; }

class Animator : public Behaviour
{
    NERIN_DECLARE_OBJECT(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Animator)
public:
    enum CullingMode
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1
    };
    enum RecorderMode
    {
        kRecorderNormal = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // In the frame list or the fixed-step list of the manager.
    bool IsInManagerList() const { return m_ManagerIndex[0] != -1 || m_ManagerIndex[1] != -1; }
    int GetManagerIndex(bool fixedStep) const { return m_ManagerIndex[fixedStep ? 1 : 0]; }
    void SetManagerIndex(bool fixedStep, int index) { m_ManagerIndex[fixedStep ? 1 : 0] = index; }
    // Listed exactly while both references are set and the behaviour is enabled on an active object.
    void UpdateInManager();

    // Both references are set (non-zero instance IDs).
    bool IsValid() const;
    // The avatar memory exists; and the controller memory with it.
    bool IsAvatarInitialize() const { return m_AvatarMemory != nullptr; }
    bool IsInitialize() const { return m_AvatarMemory != nullptr && m_ControllerMemory != nullptr; }

    // Releases, then binds as far as the references and their data allow.
    void CreateObject();
    // The bound transforms of the avatar's skeleton nodes; false (arrays empty) when the avatar has no
    // constant or its table of strings lacks a node's name.
    bool BindSkeleton();
    // Releases everything bound; the bound transforms and the recorder stay.
    void ClearObject();
    // CreateObject when not bound; whether the animator is bound.
    bool Prepare();
    // The batch update of the frame or the fixed step: pass 1 (state machines, clips and root motion on
    // workers, then each game object moved on the main thread) and pass 2 (retarget, IK layer by layer
    // with "OnAnimatorIK" between, and the write of the animated channels on workers, then one change
    // notification per direct child). deltaTime is before the animators' speeds. Unbound animators are
    // bound first and left out when that fails. Main thread; jobs run on the job scheduler when there is
    // one, else in order on this thread.
    static void UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove, bool doRetargetIKWrite);
    // Both passes on this animator alone.
    void Update(float deltaTime);
    Vector3f GetDeltaPosition() const { return m_DeltaPosition; }
    Quaternionf GetDeltaRotation() const { return m_DeltaRotation; }
    float GetGravityWeight() const;
    // The built-in root motion alone ("OnAnimatorMoveBuiltin", then the transform when no component
    // applied it), whatever the apply-root-motion flag says.
    void ApplyBuiltinRootMotion();

    // Direct pose writes: every bound transform's local position, rotation (normalised) and scale from
    // its node's entry, then one position, rotation and scale change (mask 11) from the animator's own
    // transform; the default pose of the bound avatar; and the reverse read.
    void WriteSkeletonPose(const gaitrix::skeleton::SkeletonPose& pose);
    void WriteDefaultPose();
    void ReadSkeletonPose(gaitrix::skeleton::SkeletonPose& pose) const;

    // Recreates the animation set, the controller memory and the layer masks, then binds the clips.
    void ResetControllerMemory();
    void BindAnimationClips();
    void ClearAnimationSet();
    void ClearSkeletonMask();
    // The compact avatar memory (its controller memory inside the same block) and its byte size.
    const gaitrix::animation::AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }
    uint32_t GetAvatarMemorySize() const { return m_AvatarMemorySize; }
    // The controller memory binding made, which holds the layer masks and the parameters' curve flags.
    const gaitrix::animation::ControllerMemory* GetControllerMemory() const { return m_ControllerMemory; }
    const gaitrix::animation::AnimationSet* GetAnimationSet() const { return m_AnimationSet; }
    // The clip slots bound in a layer.
    uint32_t GetLayerClipCount(uint32_t layer) const { return layer < m_ClipCountLayers ? m_ClipCounts[layer] : 0; }

    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    AnimatorController* GetAnimatorController() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetAnimatorController(AnimatorController* controller);
    // Null and controllers that are not animator controllers are ignored.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);

    int GetCullingMode() const { return m_CullingMode; }
    // A changed mode is stored; on an active game object the renderers are collected afresh.
    void SetCullingMode(CullingMode mode);

    // Visibility culling: with culling mode 1 the animator watches the first renderer of each game object
    // of its hierarchy and is retargeted, solved and written only while one of them is visible; becoming
    // visible while the world plays catches up at once (an update of this animator alone). With mode 0
    // it is always visible and watches nothing.
    void InitializeVisibilityCulling();
    static void AnimatorVisibilityCallback(void* animator, void* renderer, int kind);
    void SetVisibleRenderers(bool visible);
    bool IsVisible() const { return m_Visible; }
    void RecomputeContainedRenderersRecurse(Transform& transform);
    void ClearContainedRenderers();
    // Out of the list (the last entry moved into its place); its callback is left as it is.
    void RemoveContainedRenderer(Renderer* renderer);
    bool IsAnyRendererVisible() const;
    const dynamic_array<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    // A renderer added to the animator's game object: the renderers are collected afresh.
    void OnAddComponent(Nerin::Component* component);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);

    // Bound transforms: entry 0 is the animator's own transform for node 0.
    int GetBoneCount() const { return int(m_BoundTransformIDs.size()); }
    Transform* GetBone(int index) const;
    // The skeleton node a bound transform stands for.
    int GetBoneNode(int index) const { return m_BoundNodes[size_t(index)]; }
    bool IsControlled(const Transform& transform) const;
    // The bound avatar's human; false and 1.0 while unbound.
    bool IsHuman() const;
    float GetHumanScale() const;
    // Position (bit 1) and rotation (bit 2) changes reach the bound avatar memory's root.
    void TransformChanged(int changeMask);

    // Parameters by ID (the CRC-32 of the name). Results: 0 done, 1 another type, 2 no such parameter,
    // 3 not bound, 4 driven by a clip curve, 5 refused while playing a recording back.
    enum GetSetValueResult
    {
        kParameterMatchesType = 0,
        kParameterMismatchFailure = 1,
        kParameterDoesNotExist = 2,
        kAnimatorNotInitialized = 3,
        kParameterIsControlledByCurve = 4,
        kAnimatorInPlaybackMode = 5
    };
    GetSetValueResult SetFloat(uint32_t id, float value);
    GetSetValueResult SetInteger(uint32_t id, int value);
    GetSetValueResult SetBool(uint32_t id, bool value);
    GetSetValueResult SetVector(uint32_t id, const Vector3f& value);
    GetSetValueResult SetQuaternion(uint32_t id, const Quaternionf& value);
    GetSetValueResult GetFloat(uint32_t id, float& value) const;
    GetSetValueResult GetInteger(uint32_t id, int& value) const;
    GetSetValueResult GetBool(uint32_t id, bool& value) const;
    GetSetValueResult GetVector(uint32_t id, Vector3f& value) const;
    GetSetValueResult GetQuaternion(uint32_t id, Quaternionf& value) const;
    // Moves the float towards the target: v + |step| × (target − v) / (damp + |step|); the target itself
    // for a damp time of 0 or less.
    GetSetValueResult SetFloatDamp(uint32_t id, float target, float dampTime, float deltaTime);
    bool HasParameter(uint32_t id) const;
    GetSetValueResult ParameterControlledByCurve(uint32_t id) const;
    // The result's warning (none for 0 and 5), naming the parameter, or "Hash %d" for an ID.
    void ValidateParameterString(GetSetValueResult result, const std::string& name) const;
    void ValidateParameterID(GetSetValueResult result, uint32_t id) const;

    // Layers of the bound controller; invalid indices log "Invalid Layer Index" when bound.
    int GetHumanLayerCount() const;
    bool ValidateLayerIndex(int layer) const;
    std::string GetHumanLayerName(int layer) const;
    void SetHumanLayerWeight(int layer, float weight);
    // 1.0 for layer 0 and 0.0 for the others when it cannot be read.
    float GetHumanLayerWeight(int layer) const;
    void SetLayersAffectMassCenter(bool affect);
    bool GetLayersAffectMassCenter() const;
    // Where the layer's clips start in the controller's clip list.
    int GetLayerClipOffset(int layer) const;
    // Inverse kinematics goals (0 to 3: left foot, right foot, left hand, right hand) and the look-at, in
    // the output human pose; set inside "OnAnimatorIK", read by the IK-and-end step. Without an avatar
    // memory they do nothing and report zero, identity or 0.
    static bool ValidateGoalIndex(int goal);
    static bool ValidateTargetIndex(int target);
    Vector3f GetGoalPosition(int goal) const;
    void SetGoalPosition(int goal, const Vector3f& position);
    Quaternionf GetGoalRotation(int goal) const;
    void SetGoalRotation(int goal, const Quaternionf& rotation);
    float GetGoalWeightPosition(int goal) const;
    void SetGoalWeightPosition(int goal, float weight);
    float GetGoalWeightRotation(int goal) const;
    void SetGoalWeightRotation(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtClampWeight(float weight);
    void SetLookAtBodyWeight(float weight);
    void SetLookAtHeadWeight(float weight);
    void SetLookAtEyesWeight(float weight);
    Vector3f GetLookAtPosition() const;
    // Clamp, body, head and eyes weights.
    Vector4f GetLookAtWeights() const;

    Vector3f GetBodyPosition() const;
    Quaternionf GetBodyRotation() const;
    void SetBodyPosition(const Vector3f& position);
    void SetBodyRotation(const Quaternionf& rotation);
    Vector3f GetAvatarPosition() const;
    void SetAvatarPosition(const Vector3f& position);
    Quaternionf GetAvatarRotation() const;
    void SetAvatarRotation(const Quaternionf& rotation);
    Vector3f GetPivotPosition() const { return m_PivotPosition; }
    float GetPivotWeight() const;
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float weight);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool stabilize);
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    Transform* GetBoneTransform(int humanBone) const;

    // Target matching: moves a body part (0 root, 1 body, 2 to 5 the goals) onto a point over a window of
    // layer 0's current state; the matching itself runs in the FK step.
    struct MatchTargetWeightMask
    {
        Vector3f positionXYZWeight;
        float rotationWeight = 0.0F;
    };
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target, const MatchTargetWeightMask& mask, float startNormalizedTime,
                     float targetNormalizedTime);
    void InterruptMatchTarget(bool complete);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0F; }
    float GetMatchStartTime() const { return m_MatchStartTime; }
    float GetMatchEndTime() const;
    const MatchTargetWeightMask& GetMatchTargetMask() const { return m_MatchTargetMask; }
    bool IsCompletingMatch() const { return m_MustCompleteMatch; }
    void SetTarget(int target, float targetNormalizedTime);
    int GetTargetIndex() const;
    Vector3f GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;

    // The current state, or the next one while in a transition.
    struct StateInfo
    {
        uint32_t nameHash = 0;
        float normalizedTime = 0.0F;
        float length = 0.0F;
        uint32_t tagHash = 0;
        bool loop = false;
    };
    bool GetAnimatorStateInfo(int layer, bool current, StateInfo& info) const;
    std::string GetAnimatorStateName(int layer, bool current) const;
    bool IsInTransition(int layer) const;
    struct TransitionInfo
    {
        uint32_t nameHash = 0;
        uint32_t userNameHash = 0;
        float normalizedTime = 0.0F;
    };
    // The running transition of the layer; false outside one.
    bool GetAnimatorTransitionInfo(int layer, TransitionInfo& info) const;
    struct AnimationInfo
    {
        PPtr<AnimationClip> clip;
        float weight = 0.0F;
    };
    // The clips blended in the current state (weights × (1 − blend factor)) or, in a transition, in the
    // next one (× blend factor). A leaf slot past the controller's clip list names no clip.
    bool GetAnimationClipState(int layer, bool current, std::vector<AnimationInfo>& clips) const;
    // The root node of the last state with the ID's blend tree at the layer's motion set, and its
    // workspace; outputs untouched when there is none.
    void GetRootBlendTreeConstantAndWorkspace(int layer, uint32_t stateID, const gaitrix::animation::BlendTreeNodeConstant*& node,
                                             gaitrix::animation::BlendTreeWorkspace*& workspace) const;

    void SetSpeed(float speed) { m_Speed = speed; }
    // Requests the time for the next evaluation's first state machine.
    void ForceStateNormalizedTime(float normalizedTime);
    bool IsStateTimeForced() const { return m_ForceStateTime; }
    float GetSpeed() const { return m_Speed; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool logWarnings) { m_LogWarnings = logWarnings; }
    // A warning against this animator, only while the log-warnings flag is set.
    void WarningStringIfLoggingActive(const std::string& text) const;

    // Recording and playback of the evaluation state; calls in the wrong mode warn and change nothing.
    void StartRecording(int frameCount);
    void StopRecording() { m_RecorderMode = kRecorderNormal; }
    void StartPlayback();
    void StopPlayback() { m_RecorderMode = kRecorderNormal; }
    float GetPlaybackTime() const;
    void SetPlaybackTime(float time);
    // Copies the recorded frame at the time into the avatar memory block in place. A frame recorded for
    // another binding (avatar, controller or block size) is treated as no recorded data.
    void SetPlaybackTimeInternal(float time);
    float GetRecorderStartTime() const { return m_AvatarPlayback.StartTime(); }
    float GetRecorderStopTime() const { return m_AvatarPlayback.StopTime(); }
    bool IsPlayingBack() const { return m_RecorderMode == kRecorderPlayback; }
    bool IsAutoPlayingBack() const { return m_RecorderMode == kRecorderRecord && m_Speed < 0.0F; }
    float GetPlaybackDeltaTime() const { return m_PlaybackDeltaTime; }
    int GetRecorderMode() const { return m_RecorderMode; }
    const AvatarPlayback& GetRecorder() const { return m_AvatarPlayback; }

private:
    void BindClipCurves(AnimationClip& clip, gaitrix::animation::ClipMuscleConstant& muscle, gaitrix::animation::ClipMuscleOutput& output,
                        gaitrix::animation::ClipMuscleMemory& memory, bool additive);

    PPtr<Avatar> m_Avatar;
    PPtr<AnimatorController> m_Controller;
    int32_t m_CullingMode;
    bool m_ApplyRootMotion;
    bool m_AnimatePhysics;

    void InitStep(float deltaTime);
    void FKStep();
    void RetargetStep();
    void AvatarIKAndEndStep();
    void AvatarWriteStep();
    void ApplyOnAnimatorMove();
    void ApplyOnAnimatorIK(int layer);
    void ApplySkeletonPose();
    void Record(float deltaTime);
    void TargetMatch(bool complete);
    void CatchUpWhenSeen(bool wasVisible);
    bool SupportsOnAnimatorMove() const;
    static void* FKStepStatic(void* animator);
    static void* RetargetStepStatic(void* animator);
    static void* AvatarIKAndEndStepStatic(void* animator);
    static void* AvatarWriteStepStatic(void* animator);

    template<class T>
    GetSetValueResult SetValue(uint32_t id, const T& value);
    template<class T>
    GetSetValueResult GetValue(uint32_t id, T& value) const;
    const gaitrix::statemachine::StateMachineMemory* LayerStateMachineMemory(int layer) const;

    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    MatchTargetWeightMask m_MatchTargetMask;
    float m_MatchStartTime;
    Vector3f m_MatchPosition;
    Quaternionf m_MatchRotation;
    bool m_MustCompleteMatch;
    int m_ManagerIndex[2];
    bool m_Visible;
    dynamic_array<Renderer*> m_ContainedRenderers;
    float m_Speed;
    bool m_ForceStateTime;
    float m_ForcedStateTime;
    bool m_LogWarnings;
    AvatarPlayback m_AvatarPlayback;
    int m_RecorderMode;
    float m_PlaybackDeltaTime;
    float m_PlaybackTime;
    // The binding the recording was made under.
    const gaitrix::animation::AvatarConstant* m_RecordedAvatar;
    const gaitrix::animation::ControllerConstant* m_RecordedController;
    uint32_t m_RecordedSize;

    gaitrix::memory::GaitrixAllocator m_Allocator;
    const gaitrix::animation::AvatarConstant* m_AvatarConstant;
    gaitrix::animation::AvatarInput* m_AvatarInput;
    gaitrix::animation::AvatarMemory* m_AvatarMemory;
    gaitrix::animation::AvatarWorkspace* m_AvatarWorkspace;
    gaitrix::animation::AvatarOutput* m_AvatarOutput;
    const gaitrix::animation::ControllerConstant* m_ControllerConstant;
    gaitrix::animation::ControllerMemory* m_ControllerMemory;
    gaitrix::animation::AnimationSet* m_AnimationSet;
    gaitrix::animation::AnimationSetMemory* m_AnimationSetMemory;
    uint32_t* m_ClipCounts;
    uint32_t m_ClipCountLayers;
    uint32_t m_AvatarMemorySize;
    dynamic_array<int> m_BoundTransformIDs;
    dynamic_array<int> m_BoundNodes;
    UserListNode m_AvatarUser;
    UserListNode m_ControllerUser;
};

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
}

// A controller layer's skeleton mask (path IDs with weights) for one avatar skeleton: (node, weight)
// pairs. A first element with path ID 0 stands for the root, node 0; every other element is looked up
// by ID and dropped when it names no node or node 0. A mask that keeps one entry per node, each of
// weight 1 or more, changes nothing: the result is then empty, as it is when nothing is kept.
void BuildLayerSkeletonMask(const gaitrix::skeleton::SkeletonMask& mask, const gaitrix::skeleton::Skeleton& skeleton,
                            std::vector<gaitrix::skeleton::SkeletonMaskElement>& kept);

void RegisterClass_Animator();
