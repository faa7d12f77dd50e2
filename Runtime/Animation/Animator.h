#pragma once
// Animator (class 95): the component that plays an animator controller on its game object's hierarchy
// through an avatar. This file holds the component itself: its stored fields (avatar and controller
// references, culling mode, root-motion and physics flags), its defaults, its simple accessors and its
// recorder. Binding to the assets, the frame update and the manager's lists are not part of the build
// yet: an animator stays unbound (no avatar memory), so every query answers its neutral value and every
// setter of animation state does nothing. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/UserList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace skeleton
{
    struct Skeleton;
    struct SkeletonMask;
    struct SkeletonMaskElement;
}
namespace animation
{
    struct AnimationSet;
    struct AnimationSetMemory;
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
class Transform;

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
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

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

    float GetSpeed() const { return m_Speed; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool logWarnings) { m_LogWarnings = logWarnings; }
    // A warning against this animator, only while the log-warnings flag is set.
    void WarningStringIfLoggingActive(const std::string& text) const;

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

    float m_Speed;
    bool m_LogWarnings;
    AvatarPlayback m_AvatarPlayback;
    int m_RecorderMode;
    float m_PlaybackDeltaTime;
    float m_PlaybackTime;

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
