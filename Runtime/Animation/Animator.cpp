#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/generic/CRC32.h"

NERIN_IMPLEMENT_CLASS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Animator)

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CullingMode(kCullingBasedOnRenderers), m_ApplyRootMotion(true), m_AnimatePhysics(false), m_Speed(1.0F),
      m_LogWarnings(true), m_AvatarPlayback(label), m_RecorderMode(kRecorderNormal), m_PlaybackDeltaTime(0.0F), m_PlaybackTime(0.0F)
{
}

Animator::~Animator() {}

void Animator::InitializeClass()
{
    // Name hashes share the core library's CRC-32 table.
    gaitrix::crc32::Initialize();
}

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingBasedOnRenderers;
    m_ApplyRootMotion = true;
    m_AnimatePhysics = false;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode) { Super::AwakeFromLoad(mode); }

bool Animator::IsValid() const { return m_Controller.GetInstanceID() != 0 && m_Avatar.GetInstanceID() != 0; }

Avatar* Animator::GetAvatar() const { return m_Avatar; }

void Animator::SetAvatar(Avatar* avatar)
{
    if (m_Avatar != PPtr<Avatar>(avatar))
        m_Avatar = avatar;
}

AnimatorController* Animator::GetAnimatorController() const { return m_Controller; }

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return GetAnimatorController(); }

void Animator::SetAnimatorController(AnimatorController* controller)
{
    if (m_Controller != PPtr<AnimatorController>(controller))
        m_Controller = controller;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (controller == nullptr || !controller->IsDerivedFrom(ClassID(AnimatorController)))
        return;
    SetAnimatorController(static_cast<AnimatorController*>(controller));
}

void Animator::SetAnimatePhysics(bool animatePhysics) { m_AnimatePhysics = animatePhysics; }

void Animator::TransformChanged(int) {}

void Animator::WarningStringIfLoggingActive(const std::string& text) const
{
    if (m_LogWarnings)
        NERIN_LOG_AT(text.c_str(), kScriptingWarning, GetInstanceID());
}
