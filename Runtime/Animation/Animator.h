#pragma once
// Animator (class 95): the component that plays an animator controller on its game object's hierarchy
// through an avatar. This file holds the component itself: its stored fields (avatar and controller
// references, culling mode, root-motion and physics flags), its defaults, its simple accessors and its
// recorder. Binding to the assets, the frame update and the manager's lists are not part of the build
// yet: an animator stays unbound (no avatar memory), so every query answers its neutral value and every
// setter of animation state does nothing. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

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
    bool IsAvatarInitialize() const { return false; }
    bool IsInitialize() const { return false; }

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

    // Bound transforms; none while unbound.
    int GetBoneCount() const { return 0; }
    Transform* GetBone(int index) const { return nullptr; }
    bool IsControlled(const Transform&) const { return false; }
    // The bound avatar's human; false and 1.0 while unbound.
    bool IsHuman() const { return false; }
    float GetHumanScale() const { return 1.0F; }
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

void RegisterClass_Animator();
